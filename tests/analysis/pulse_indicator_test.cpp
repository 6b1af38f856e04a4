// Baker's pulse classification on records built to be pulse-like (faultwave's
// pulse on a weak broadband background) and not (the background alone).
#include "analysis/pulse_indicator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tests/analysis/pulse_records.h"

namespace {

using pulsetest::broadbandVelocity;
using pulsetest::kDt;
using pulsetest::kSamples;
using pulsetest::scaledToPgv;
using pulsetest::sum;

std::vector<double> faultwavePulse(double amp, double fp, double gamma, double nu, double start) {
  return pulsetest::faultwavePulse(amp, fp, gamma, nu, start).vel;
}

TEST(PulseIndicator, LogisticOfTheTwoRatios) {
  // 0.5 where 14.6 p + 20.5 e = 23.3; the odds change by e^14.6 per unit of PGV ratio.
  EXPECT_NEAR(analysis::pulseIndicator(0.5, (23.3 - 7.3) / 20.5), 0.5, 1e-12);
  EXPECT_NEAR(analysis::pulseIndicator(0.0, 0.0), 1.0 / (1.0 + std::exp(-23.3)), 1e-15);
  EXPECT_NEAR(analysis::pulseIndicator(1.0, 1.0), 1.0 / (1.0 + std::exp(11.8)), 1e-15);
  const double p = 0.3, e = 0.2;
  const double odds =
      (1.0 / analysis::pulseIndicator(p, e) - 1.0) / (1.0 / analysis::pulseIndicator(p + 0.1, e) - 1.0);
  EXPECT_NEAR(odds, std::exp(-1.46), 1e-9);
}

// A strong pulse on a weak background is found with its period and shape;
// the background alone, as strong as the pulse-like record, is not pulse-like.
TEST(PulseIndicator, PulseOnAWeakBackgroundAndTheBackgroundAlone) {
  const std::vector<double> pulse = faultwavePulse(100.0, 0.5, 2.5, 90.0, 2.0);
  const std::vector<double> background = scaledToPgv(broadbandVelocity(), 12.0);
  const analysis::PulseClassification withPulse = analysis::classifyPulse(sum(pulse, background), kDt);
  EXPECT_TRUE(withPulse.pulseLike) << "indicator " << withPulse.indicator;
  EXPECT_GT(withPulse.indicator, analysis::kPulseLikeIndicator);
  EXPECT_TRUE(withPulse.early);
  EXPECT_NEAR(withPulse.period, 2.0, 0.05 * 2.0);
  // The extracted pulse is faultwave's within the background's share.
  double worst = 0.0;
  for (size_t i = 0; i < kSamples; ++i) worst = std::max(worst, std::fabs(withPulse.pulse[i] - pulse[i]));
  EXPECT_LT(worst, 15.0);

  const analysis::PulseClassification alone =
      analysis::classifyPulse(scaledToPgv(broadbandVelocity(), 60.0), kDt);
  EXPECT_TRUE(alone.large);
  EXPECT_FALSE(alone.pulseLike);
  EXPECT_LT(alone.indicator, 0.15) << "PGV ratio " << alone.pgvRatio << ", energy ratio "
                                   << alone.energyRatio;
}

// The two further conditions each turn a clear pulse away: a pulse that comes
// after most of the shaking, and one too weak to matter.
TEST(PulseIndicator, LateOrSmallPulsesAreNotPulseLike) {
  const struct {
    const char* what;
    double amp, start, backgroundPgv;
    bool early, large;
  } cases[] = {
      {"after most of the shaking", 100.0, 14.0, 50.0, false, true},
      {"small", 20.0, 2.0, 2.0, true, false},
  };
  for (const auto& c : cases) {
    const std::vector<double> record = sum(faultwavePulse(c.amp, 0.5, 2.5, 90.0, c.start),
                                           scaledToPgv(broadbandVelocity(), c.backgroundPgv));
    const analysis::PulseClassification result = analysis::classifyPulse(record, kDt);
    EXPECT_EQ(result.early, c.early) << c.what;
    EXPECT_EQ(result.large, c.large) << c.what;
    EXPECT_FALSE(result.pulseLike) << c.what;
  }
}

// faultwave's pulse alone, at periods between the grid's and gammas between
// its own: the narrowed wavelet recovers the period (the grid's alone is
// off by up to 4 % on these), and with it the pulse, sample by sample.
TEST(PulseIndicator, NarrowedWaveletRecoversTheKnownPulse) {
  const struct {
    double tp, gamma, nu;
  } cases[] = {{0.517, 1.5, 0.0},   {0.888, 1.75, 135.0}, {1.976, 1.75, 90.0},
               {2.246, 2.25, 45.0}, {3.3, 2.75, 0.0},     {4.188, 1.75, 45.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Tp " + std::to_string(c.tp) + " s, gamma " + std::to_string(c.gamma));
    const std::vector<double> pulse = faultwavePulse(80.0, 1.0 / c.tp, c.gamma, c.nu, 2.0);
    const analysis::PulseClassification r = analysis::classifyPulse(pulse, kDt);
    EXPECT_NEAR(r.period / c.tp, 1.0, 0.005);
    EXPECT_NEAR(r.wavelet.gamma / c.gamma, 1.0, 0.01);
    EXPECT_NEAR(r.pulsePgv / pulsetest::peakAbs(pulse), 1.0, 0.01);
    double worst = 0.0;
    for (size_t i = 0; i < kSamples; ++i) worst = std::max(worst, std::fabs(r.pulse[i] - pulse[i]));
    EXPECT_LT(worst, 0.02 * 80.0);
  }
}

// A short pulse on a long wave that removes more squared velocity than it,
// as on a narrow-band site whose background peaks at long periods: the
// classification extracts the wave, the fit near the given pulse's wavelet
// (its window's centre gamma Tp / 2 after `start`) finds the pulse: its
// period and PGV within the wave's share over the window (the fit takes in
// the wave's projection on the carriers).
TEST(PulseIndicator, FitNearAGivenPulseFindsItOnALongerWave) {
  std::vector<double> wave(kSamples);
  for (size_t i = 0; i < kSamples; ++i)
    wave[i] = 12.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) * kDt / 2.77);
  const struct {
    double tp, gamma, nu, start;
  } cases[] = {{0.5, 2.5, 0.0, 2.0}, {0.5, 2.5, 90.0, 3.0}, {0.8, 1.6, 45.0, 4.0}, {0.4, 3.2, 135.0, 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Tp " + std::to_string(c.tp) + " s, phase " + std::to_string(c.nu));
    const std::vector<double> pulse = faultwavePulse(40.0, 1.0 / c.tp, c.gamma, c.nu, c.start);
    const std::vector<double> record = sum(pulse, wave);
    const analysis::PulseClassification largest = analysis::classifyPulse(record, kDt);
    EXPECT_GT(largest.period, 2.0);
    const analysis::PulseWavelet given = analysis::pulseWaveletAt(c.tp, c.gamma, c.start, kDt);
    EXPECT_EQ(given.centre, std::lround((c.start + 0.5 * c.gamma * c.tp) / kDt));
    const analysis::PulseClassification near = analysis::fitPulseNear(record, kDt, given);
    EXPECT_NEAR(near.period / c.tp, 1.0, 0.03);
    EXPECT_NEAR(near.pulsePgv / pulsetest::peakAbs(pulse), 1.0, 0.10);
    // Alone, the pulse is fitted as the classification fits it.
    const analysis::PulseClassification alone = analysis::fitPulseNear(pulse, kDt, given);
    EXPECT_NEAR(alone.pulsePgv / pulsetest::peakAbs(pulse), 1.0, 0.01);
    EXPECT_GT(alone.indicator, analysis::kPulseLikeIndicator);
  }
}

// A given wavelet is used only where its window lies within the record.
TEST(PulseIndicator, AGivenWaveletWithinTheRecord) {
  const struct {
    double tp, gamma, start;
    size_t samples;
    bool within;
  } cases[] = {{1.0, 2.5, 2.0, kSamples, true},  {1.0, 2.5, 0.0, kSamples, true},
               {1.0, 2.5, 17.5, kSamples, true}, {1.0, 2.5, 17.6, kSamples, false},
               {1.0, 2.5, 2.0, 400, false},      {1.0, 1.0, 2.0, kSamples, false},
               {0.0, 2.5, 2.0, kSamples, false}};
  for (const auto& c : cases)
    EXPECT_EQ(analysis::waveletWithin(analysis::pulseWaveletAt(c.tp, c.gamma, c.start, kDt), kDt, c.samples),
              c.within)
        << c.tp << " s, gamma " << c.gamma << ", from " << c.start << " s, " << c.samples << " samples";
}

// The carriers' slopes are their time derivatives: the trapezoid rule
// integrates the slopes back to the carriers.
TEST(PulseIndicator, CarrierSlopesIntegrateToTheCarriers) {
  const analysis::PulseWavelet w{1.3, 2.2, 600};
  const analysis::PulseCarriers shape = analysis::pulseCarriers(w, kDt, kSamples);
  const analysis::PulseCarriers slope = analysis::pulseCarrierSlopes(w, kDt, kSamples);
  const std::vector<double> cosine = analysis::integrateTrapezoid(slope.cosine, kDt);
  const std::vector<double> sine = analysis::integrateTrapezoid(slope.sine, kDt);
  double worst = 0.0;
  for (size_t i = 0; i < kSamples; ++i)
    worst = std::max({worst, std::fabs(cosine[i] - shape.cosine[i]), std::fabs(sine[i] - shape.sine[i])});
  EXPECT_LT(worst, 2e-3);
  EXPECT_EQ(shape.cosine[600], 1.0);
  EXPECT_EQ(shape.cosine[0], 0.0);
}

TEST(PulseIndicator, NoPulseInZerosOrAShortRecord) {
  EXPECT_EQ(analysis::classifyPulse(std::vector<double>(500, 0.0), kDt).indicator, 0.0);
  EXPECT_EQ(analysis::classifyPulse(std::vector<double>{1.0, -1.0, 1.0}, kDt).indicator, 0.0);
  EXPECT_THROW(analysis::classifyPulse(std::vector<double>(10, 1.0), 0.0), std::invalid_argument);
  const analysis::PulseWavelet w{0.5, 2.5, 250};
  EXPECT_EQ(analysis::fitPulseNear(std::vector<double>(500, 0.0), kDt, w).pulsePgv, 0.0);
  EXPECT_THROW(analysis::fitPulseNear(std::vector<double>(500, 1.0), 0.0, w), std::invalid_argument);
}

}  // namespace
