// Matching that keeps a near-fault pulse: the target met at every period of
// the band outside the window around the pulse's period, measured
// independently of the matcher, while the pulse keeps its PGV and period.
#include "analysis/pulse_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/measures.h"
#include "analysis/oscillator.h"
#include "analysis/pulse_indicator.h"
#include "analysis/pulse_superposition.h"
#include "analysis/ratio_extrema.h"
#include "analysis/spectrum.h"
#include "faultwave/pulse_samples.h"
#include "tests/analysis/pulse_records.h"
#include "tests/support/command_run.h"

namespace {

using pulsetest::kDt;

constexpr double kDamping = 0.05, kTolerance = 0.05;
constexpr double kFirst = 0.05, kLast = 10.0;  // s, the band
// The window refine leaves to the pulse by default: (Tp / 2, 2 Tp).
constexpr double kWindow = 2.0;

TEST(PulseWindow, WindowPointsAndBands) {
  const analysis::PulseWindow w = analysis::pulseWindow(2.0, 1.5);
  EXPECT_DOUBLE_EQ(w.lo, 2.0 / 1.5);
  EXPECT_DOUBLE_EQ(w.hi, 3.0);
  EXPECT_FALSE(analysis::insideWindow(w, w.lo));
  EXPECT_TRUE(analysis::insideWindow(w, 2.0));
  EXPECT_FALSE(analysis::insideWindow(w, 3.0));
  const std::vector<analysis::MatchPoint> points = {
      {1.0, kDamping, 1.0}, {2.0, kDamping, 1.0}, {2.9, kDamping, 1.0}, {3.0, kDamping, 1.0}};
  const auto kept = analysis::pointsOutsideWindow(points, w);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].period, 1.0);
  EXPECT_EQ(kept[1].period, 3.0);

  // The band split where the window lies in it, cut where it covers an end.
  struct Case {
    double first, last;
    std::vector<std::pair<double, double>> parts;
  };
  const Case cases[] = {{0.1, 10.0, {{0.1, 2.0 / 1.5}, {3.0, 10.0}}},
                        {1.5, 10.0, {{3.0, 10.0}}},
                        {0.1, 2.5, {{0.1, 2.0 / 1.5}}},
                        {0.1, 1.0, {{0.1, 1.0}}},
                        {1.4, 2.9, {}}};
  for (const Case& c : cases) {
    analysis::MatchBand band{c.first, c.last, 400, {kDamping}, [](double, double) { return 1.0; }, 0.0};
    const auto parts = analysis::bandsOutsideWindow(band, w);
    ASSERT_EQ(parts.size(), c.parts.size()) << c.first << "-" << c.last;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_DOUBLE_EQ(parts[i].first, c.parts[i].first);
      EXPECT_DOUBLE_EQ(parts[i].last, c.parts[i].second);
      EXPECT_EQ(parts[i].perDecade, 400);
    }
  }
  EXPECT_THROW(analysis::pulseWindow(0.0, 1.5), std::invalid_argument);
  EXPECT_THROW(analysis::pulseWindow(2.0, 1.0), std::invalid_argument);
  EXPECT_THROW(analysis::bandsExtremes(std::vector<double>(100, 1.0), kDt, {}), std::invalid_argument);
  EXPECT_THROW(analysis::matchSpectrumInBands(std::vector<double>(100, 1.0), kDt, points, {},
                                              analysis::MatchSettings{}),
               std::invalid_argument);
}

constexpr double kGamma = 2.5;  // the pulses' oscillation parameter

// faultwave's pulse at every sample of the record, from `arrival` s, cm/s2.
std::vector<double> pulseAcceleration(double amp, double tp, double nu, double arrival) {
  const faultwave::PulseParameters p{amp, 1.0 / tp, kGamma, nu, arrival, 0.0};
  const faultwave::PulseShape shape = faultwave::derivePulseShape(p);
  std::vector<double> acc(pulsetest::kSamples, 0.0);
  for (size_t i = 0; i < acc.size(); ++i) {
    const double tau = static_cast<double>(i) * kDt - arrival;
    if (tau >= 0.0 && tau <= shape.td) acc[i] = faultwave::pulseAt(p, shape, tau).acc;
  }
  return acc;
}

// A target consistent with the record, as a site spectrum fitted to such
// records is: its own spectrum smoothed over a fifth of a decade (the
// geometric mean of the peaks 0.1 decade either side), so matching must
// take out its peaks and notches outside the window.
struct SmoothedTarget {
  std::vector<double> periods, sd;

  SmoothedTarget(const std::vector<double>& acc) {
    constexpr int kPerDecade = 200, kHalf = 20;
    const std::vector<double> all = analysis::logSpacedPeriods(kFirst / 1.3, kLast * 1.3, kPerDecade);
    std::vector<double> logs;
    for (double t : all) logs.push_back(std::log(analysis::peakResponse(acc, kDt, t, kDamping).sd));
    for (size_t i = kHalf; i + kHalf < all.size(); ++i) {
      double s = 0.0;
      for (size_t j = i - kHalf; j <= i + kHalf; ++j) s += logs[j];
      periods.push_back(all[i]);
      sd.push_back(std::exp(s / (2 * kHalf + 1)));
    }
  }
  double operator()(double period, double) const { return analysis::interpolateLogLog(periods, sd, period); }
};

// The pulse before and after, the given one fitted near its wavelet as
// refine holds and measures it, and the written record's true extremes
// outside the window.
struct Kept {
  analysis::PulseClassification before, after;
  double ratioMin = 1.0, ratioMax = 1.0;
  bool converged = false, held = false;
};

Kept refineKeepingPulse(const std::vector<double>& record, double tp, double arrival) {
  const SmoothedTarget target(record);
  const analysis::PulseWindow window = analysis::pulseWindow(tp, kWindow);
  std::vector<analysis::MatchPoint> points;
  for (double t : analysis::logSpacedPeriods(kFirst, kLast, 50))
    points.push_back({t, kDamping, target(t, 0)});
  points = analysis::pointsOutsideWindow(points, window);
  const analysis::MatchBand band{kFirst, kLast, 1000, {kDamping}, target, 0.0};
  const auto bands = analysis::bandsOutsideWindow(band, window);
  const double pga = pulsetest::peakAbs(record);
  const analysis::PulseHold hold(record, kDt, analysis::pulseWaveletAt(tp, kGamma, arrival, kDt));
  const analysis::HeldMatch held =
      analysis::matchHoldingPulse(record, kDt, points, bands, {kTolerance, 30, 1.0, pga}, hold);
  const analysis::MatchResult& r = held.match;

  Kept k;
  k.before = hold.measure(record);
  k.after = hold.measure(r.acc);
  k.converged = r.converged;
  k.held = held.held;
  // By the spectrum's own code (not the matcher's peaks), 1000 periods per
  // decade, every extremum narrowed by golden-section search.
  const auto psa = [&](double t) {
    const double w = 2.0 * std::numbers::pi / t;
    return target(t, kDamping) * w * w;
  };
  for (const analysis::MatchBand& b : bands) {
    const auto e = analysis::spectrumRatioExtrema(r.acc, kDt, kDamping, psa, b.first, b.last, 1000);
    k.ratioMin = std::min(k.ratioMin, e.lowest.ratio);
    k.ratioMax = std::max(k.ratioMax, e.highest.ratio);
  }
  return k;
}

// groundsim's first two motions of a deck (of `samples` samples each), the
// first 20 s of each, cm/s2.
std::vector<std::vector<double>> firstTwoMotions(const testsupport::ScratchDir& dir,
                                                 size_t samples = pulsetest::kSamples) {
  EXPECT_EQ(testsupport::runProgram(GROUNDSIM_EXE, dir).status, 0);
  std::istringstream in(dir.read("ACCRES").value_or(""));
  std::vector<std::vector<double>> out(2);
  for (std::vector<double>& m : out) {
    for (double value; m.size() < samples && in >> value;) m.push_back(value);
    EXPECT_EQ(m.size(), samples);
    m.resize(pulsetest::kSamples);
  }
  return out;
}

// The backgrounds: the design-spectrum example's two motions, then the two
// of each deck no pulse work was tuned on, EC8 type 2 ground D, EC8 type 1
// ground B at 2 % damping and the narrow-band site (30 s motions; as
// gmtool deck writes them from bench/data/refine-unseen).
const std::vector<std::vector<double>>& backgrounds() {
  static const std::vector<std::vector<double>> motions = [] {
    testsupport::ScratchDir designSpectrum;
    designSpectrum.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
    std::vector<std::vector<double>> out = firstTwoMotions(designSpectrum);
    const std::pair<const char*, size_t> decks[] = {{"ec8-type2-ground-d", pulsetest::kSamples},
                                                    {"ec8-two-percent", pulsetest::kSamples},
                                                    {"narrow-band-site", 3001}};
    for (const auto& [name, samples] : decks) {
      testsupport::ScratchDir run;
      const std::string problem =
          std::string(PROJECT_SOURCE_DIR) + "/bench/data/refine-unseen/" + name + ".toml";
      EXPECT_EQ(testsupport::runGmtool({"deck", problem, "-o", "DATA"}, run.path()).status, 0);
      for (std::vector<double>& m : firstTwoMotions(run, samples)) out.push_back(std::move(m));
    }
    return out;
  }();
  return motions;
}

bool keepsPulse(const Kept& k) {
  return std::fabs(k.after.pulsePgv / k.before.pulsePgv - 1.0) <= 0.10 &&
         std::fabs(k.after.period / k.before.period - 1.0) <= 0.05;
}

// faultwave's pulse (gamma 2.5) on groundsim backgrounds, refined to the
// smoothed spectrum with the window's default factor and the pulse held, as
// refine does: the pulse keeps its PGV within 10 % and its period within
// 5 %. A match that reports convergence is within the tolerance at every
// period outside the window by the independent search, and one that does
// not is outside it somewhere.
struct HeldCase {
  double tp;
  size_t background;
  double phase;
  double arrival = 3.0, amplitudeFactor = 2.5;  // s; times the background's PGV
  bool largest = true;  // the classification's largest wavelet in the seed is the pulse
};

// {0.5, 1, 0.0}: held along period alone, its extraction moved to another
// gamma (1.75 to 2.55) and read the PGV 14 % lower. {0.5, 3, 0.0, 4.0,
// 3.0}: two wavelets within 1 % of each other in the seed (gamma 1.94 and
// 2.71); held at the first alone, matching raised the second past it and
// the PGV read 12.8 % lower. {1.0, 5, 0.0}: held along both it converged
// with the PGV read 12.8 % lower (gamma 1.83 to 2.58); held along period
// alone it converges and keeps it. {0.5, 6, 0.0, 2.0, 2.0}: on the
// narrow-band site the classification's largest wavelet in the seed is a
// 2.77 s wave of the background; held as extracted, nothing of the pulse
// was held and its PGV read 24.9 % lower. One test each, so that they run
// side by side.
const HeldCase kHeldCases[] = {{0.5, 0, 0.0},  {0.5, 1, 90.0},
                               {0.5, 1, 0.0},  {1.0, 0, 0.0},
                               {1.0, 1, 90.0}, {2.0, 0, 0.0},
                               {2.0, 1, 90.0}, {3.0, 0, 0.0},
                               {3.0, 1, 90.0}, {5.0, 0, 0.0},
                               {5.0, 1, 90.0}, {0.5, 3, 0.0, 4.0, 3.0},
                               {1.0, 5, 0.0},  {0.5, 6, 0.0, 2.0, 2.0, false}};

void PrintTo(const HeldCase& c, std::ostream* out) {
  *out << "Tp " << c.tp << " s on background " << c.background + 1 << ", phase " << c.phase << ", from "
       << c.arrival << " s, " << c.amplitudeFactor << " times its PGV";
}

class PulseWindowHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(PulseWindowHeld, RefinementKeepsThePulseWhileMatchingOutsideTheWindow) {
  constexpr double kSlack = 1e-3;  // the two spectrum codes' sub-steps
  const HeldCase& c = GetParam();
  SCOPED_TRACE("Tp " + std::to_string(c.tp) + " s on background " + std::to_string(c.background + 1) +
               ", phase " + std::to_string(c.phase) + ", from " + std::to_string(c.arrival) + " s");
  const std::vector<double>& background = backgrounds()[c.background];
  const double pgv = pulsetest::peakAbs(analysis::integrateTrapezoid(background, kDt));
  const std::vector<double> record = analysis::superposePulse(
      background, pulseAcceleration(c.amplitudeFactor * pgv, c.tp, c.phase, c.arrival));
  const Kept k = refineKeepingPulse(record, c.tp, c.arrival);
  if (c.largest) {
    EXPECT_GT(k.before.indicator, analysis::kPulseLikeIndicator);
  } else {
    EXPECT_GT(analysis::classifyPulse(analysis::integrateTrapezoid(record, kDt), kDt).period, 2.0 * c.tp);
  }
  EXPECT_NEAR(k.after.pulsePgv / k.before.pulsePgv, 1.0, 0.10);
  EXPECT_NEAR(k.after.period / k.before.period, 1.0, 0.05);
  EXPECT_TRUE(k.held);
  const bool within = k.ratioMin >= 1.0 - kTolerance - kSlack && k.ratioMax <= 1.0 + kTolerance + kSlack;
  const bool outside = k.ratioMin < 1.0 - kTolerance + kSlack || k.ratioMax > 1.0 + kTolerance - kSlack;
  if (k.converged)
    EXPECT_TRUE(within) << k.ratioMin << " - " << k.ratioMax;
  else
    EXPECT_TRUE(outside) << k.ratioMin << " - " << k.ratioMax;
}

INSTANTIATE_TEST_SUITE_P(Pulses, PulseWindowHeld, ::testing::ValuesIn(kHeldCases));

// What refine reports the engineer as held keeps the pulse, as measured
// near the given one. On EC8 type 1 ground B at 2 % damping, a 1 s pulse
// whose hold along both does not converge converges held along period
// alone; held as extracted, its extraction moved to another wavelet (gamma
// 2.48 to 1.50, PGV 30 % higher) and it was reported not held.
TEST(PulseWindow, AResultReportedHeldKeepsItsPulse) {
  const std::vector<double>& background = backgrounds()[5];
  const double pgv = pulsetest::peakAbs(analysis::integrateTrapezoid(background, kDt));
  const std::vector<double> record =
      analysis::superposePulse(background, pulseAcceleration(2.5 * pgv, 1.0, 90.0, 3.0));
  const Kept k = refineKeepingPulse(record, 1.0, 3.0);
  EXPECT_TRUE(keepsPulse(k) || !k.held) << k.after.pulsePgv / k.before.pulsePgv;
}

}  // namespace
