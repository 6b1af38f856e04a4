// The hold of a near-fault pulse: a change to the record is taken out along
// the seed's wavelet (and its change with period), whatever else it leaves,
// and the record stays at rest.
#include "analysis/pulse_hold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "analysis/baseline.h"
#include "analysis/measures.h"
#include "tests/analysis/pulse_records.h"

namespace {

using pulsetest::kDt;
using pulsetest::kSamples;

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

double norm(const std::vector<double>& a) { return std::sqrt(dot(a, a)); }

// faultwave's 2 s pulse on the broadband motion, changed along the pulse, by
// a long wave over it and by the broadband motion, at rest: the held
// record's change from the seed has no part along the wavelet, the wavelet
// fitted there is the seed's, and what the change carried elsewhere stays.
TEST(PulseHold, TakesTheChangeOutAlongThePulseAlone) {
  const pulsetest::PlacedPulse pulse = pulsetest::faultwavePulse(80.0, 0.5, 2.5, 90.0, 3.0);
  const std::vector<double> seed = analysis::removeDrift(
      pulsetest::sum(pulse.acc, pulsetest::scaled(pulsetest::broadbandAcceleration(), 0.3)), kDt);
  const analysis::PulseHold hold(seed, kDt);
  ASSERT_TRUE(hold.holds());
  EXPECT_NEAR(hold.wavelet().period, 2.0, 0.04);

  // The pulse a fifth stronger, a long wave over it and a broadband part.
  std::vector<double> change = pulsetest::scaled(pulse.acc, 0.2);
  for (size_t i = 0; i < kSamples; ++i) {
    const double t = static_cast<double>(i) * kDt;
    change[i] += 10.0 * std::sin(2.0 * std::numbers::pi * t / 4.5) * std::exp(-std::pow((t - 6.0) / 3.0, 2));
  }
  const std::vector<double> broadband = pulsetest::scaled(pulsetest::broadbandAcceleration(), 0.2);
  change = analysis::removeDrift(pulsetest::sum(change, broadband), kDt);
  const std::vector<double> changed = pulsetest::sum(seed, change);
  const std::vector<double> held = hold.apply(changed);

  const analysis::PulseCarriers carriers = analysis::pulseCarriers(hold.wavelet(), kDt, kSamples);
  const std::vector<double> seedVelocity = analysis::integrateTrapezoid(seed, kDt);
  std::vector<double> before = analysis::integrateTrapezoid(changed, kDt),
                      after = analysis::integrateTrapezoid(held, kDt);
  for (size_t i = 0; i < kSamples; ++i) before[i] -= seedVelocity[i], after[i] -= seedVelocity[i];
  for (const std::vector<double>* carrier : {&carriers.cosine, &carriers.sine}) {
    EXPECT_GT(std::fabs(dot(before, *carrier)), 0.05 * norm(before) * norm(*carrier));
    EXPECT_LT(std::fabs(dot(after, *carrier)), 1e-9 * norm(before) * norm(*carrier));
  }
  // The change is taken out near the pulse only: the broadband part stays.
  EXPECT_GT(norm(after), 0.5 * norm(analysis::integrateTrapezoid(broadband, kDt)));
  EXPECT_LT(norm(after), 0.8 * norm(before));
  const std::vector<double> displacement =
      analysis::integrateTrapezoid(analysis::integrateTrapezoid(held, kDt), kDt);
  EXPECT_NEAR(after.back() + seedVelocity.back(), 0.0, 1e-6);
  EXPECT_NEAR(displacement.back(), 0.0, 1e-6);
  // A record that is the seed is held as it is.
  const std::vector<double> same = hold.apply(seed);
  for (size_t i = 0; i < kSamples; ++i) EXPECT_NEAR(same[i], seed[i], 1e-9) << i;
}

// The carriers' amplitude fitted to velocity v by least squares.
double fittedAmplitude(const analysis::PulseWavelet& w, const std::vector<double>& v) {
  const analysis::PulseCarriers c = analysis::pulseCarriers(w, kDt, kSamples);
  const double cc = dot(c.cosine, c.cosine), cs = dot(c.cosine, c.sine), ss = dot(c.sine, c.sine);
  const double vc = dot(v, c.cosine), vs = dot(v, c.sine), det = cc * ss - cs * cs;
  return std::hypot((vc * ss - vs * cs) / det, (vs * cc - vc * cs) / det);
}

// A change of the pulse's envelope (faultwave's pulse of gamma 3 in place of
// 2.5, about the same centre; the fit at gamma +-0.1 moves by 2.5-2.8 %):
// held, the wavelet fitted a little off the seed's gamma or period keeps
// the seed's amplitude to first order (0.0005 % here), so the
// classification's narrowing stays on the seed's wavelet; held along period
// alone, the fit at another gamma still moves (0.13 %).
TEST(PulseHold, HoldsTheFitNearTheSeedsPeriodAndGamma) {
  const pulsetest::PlacedPulse pulse = pulsetest::faultwavePulse(80.0, 1.0, 2.5, 0.0, 3.0);
  const std::vector<double> seed = analysis::removeDrift(
      pulsetest::sum(pulse.acc, pulsetest::scaled(pulsetest::broadbandAcceleration(), 0.3)), kDt);
  const analysis::PulseHold hold(seed, kDt);
  ASSERT_TRUE(hold.holds());
  const pulsetest::PlacedPulse wider = pulsetest::faultwavePulse(80.0, 1.0, 3.0, 0.0, 2.75);
  const std::vector<double> envelope = pulsetest::sum(wider.acc, pulsetest::scaled(pulse.acc, -1.0));
  const std::vector<double> changed =
      pulsetest::sum(seed, analysis::removeDrift(pulsetest::scaled(envelope, 0.3), kDt));
  const std::vector<double> seedVelocity = analysis::integrateTrapezoid(seed, kDt);
  analysis::PulseWavelet nearby[3] = {hold.wavelet(), hold.wavelet(), hold.wavelet()};
  nearby[0].gamma += 0.1, nearby[1].gamma -= 0.1, nearby[2].period *= 1.03;
  for (const analysis::PulseWavelet& w : nearby) {
    const double before = fittedAmplitude(w, seedVelocity);
    const auto moved = [&](const std::vector<double>& acc) {
      return fittedAmplitude(w, analysis::integrateTrapezoid(acc, kDt)) / before - 1.0;
    };
    SCOPED_TRACE("gamma " + std::to_string(w.gamma) + ", period " + std::to_string(w.period));
    EXPECT_GT(std::fabs(moved(changed)), 0.01);
    EXPECT_LT(std::fabs(moved(hold.apply(changed))), 1e-4);
    if (w.gamma != hold.wavelet().gamma) {
      EXPECT_GT(std::fabs(moved(hold.alongPeriodOnly().apply(changed))), 5e-4);
    }
  }
}

// A second wavelet raised by the change (another gamma and period over the
// pulse, as matching raised one past the seed's on EC8 type 2 ground D):
// the hold, first order at the seed's wavelet, lets its fit move (0.25 %
// here, 0.56 % along period alone; 1.7 % raised the other wavelet past the
// seed's there); held too (alsoHolding), its fit stays the seed's, the
// seed's wavelet stays held, and so for the weaker hold along period alone.
TEST(PulseHold, AlsoHoldingKeepsAnotherWaveletsFitTheSeeds) {
  const pulsetest::PlacedPulse pulse = pulsetest::faultwavePulse(80.0, 1.0, 2.5, 0.0, 3.0);
  const std::vector<double> seed = analysis::removeDrift(
      pulsetest::sum(pulse.acc, pulsetest::scaled(pulsetest::broadbandAcceleration(), 0.3)), kDt);
  const analysis::PulseHold hold(seed, kDt);
  ASSERT_TRUE(hold.holds());
  analysis::PulseWavelet other = hold.wavelet();
  other.gamma += 1.0, other.period *= 0.9, other.centre += 20;
  const analysis::PulseCarriers raised = analysis::pulseCarrierSlopes(other, kDt, kSamples);
  const std::vector<double> change =
      analysis::removeDrift(pulsetest::sum(pulsetest::scaled(raised.cosine, 8.0),
                                           pulsetest::scaled(pulsetest::broadbandAcceleration(), 0.2)),
                            kDt);
  const std::vector<double> changed = pulsetest::sum(seed, change);
  const std::vector<double> seedVelocity = analysis::integrateTrapezoid(seed, kDt);
  const auto moved = [&](const analysis::PulseWavelet& w, const std::vector<double>& acc) {
    return fittedAmplitude(w, analysis::integrateTrapezoid(acc, kDt)) / fittedAmplitude(w, seedVelocity) -
           1.0;
  };
  ASSERT_GT(std::fabs(moved(other, changed)), 0.05);
  const analysis::PulseHold holds[] = {hold, hold.alongPeriodOnly()};
  for (const analysis::PulseHold& h : holds) {
    SCOPED_TRACE(&h == &holds[0] ? "held" : "held along period alone");
    EXPECT_GT(std::fabs(moved(other, h.apply(changed))), 1e-3);
    const analysis::PulseHold both = h.alsoHolding(other);
    const std::vector<double> held = both.apply(changed);
    EXPECT_LT(std::fabs(moved(other, held)), 1e-6);
    EXPECT_LT(std::fabs(moved(hold.wavelet(), held)), 1e-6);
    EXPECT_EQ(both.wavelet().gamma, hold.wavelet().gamma);
    EXPECT_DOUBLE_EQ(both.pulsePgv(), hold.pulsePgv());
  }
  const analysis::PulseHold none(std::vector<double>(kSamples, 0.0), kDt);
  EXPECT_FALSE(none.alsoHolding(other).holds());
}

TEST(PulseHold, NothingHeldWithoutAPulseAndRecordsOfTheSeedsLength) {
  const analysis::PulseHold none(std::vector<double>(kSamples, 0.0), kDt);
  EXPECT_FALSE(none.holds());
  const std::vector<double> record = pulsetest::broadbandAcceleration();
  EXPECT_EQ(none.apply(record), record);
  EXPECT_THROW(none.apply(std::vector<double>(10, 1.0)), std::invalid_argument);
}

}  // namespace
