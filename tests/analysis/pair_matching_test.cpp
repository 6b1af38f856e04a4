#include "analysis/pair_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/correlation.h"
#include "analysis/match_constraints.h"
#include "analysis/measures.h"
#include "analysis/oscillator.h"
#include "analysis/spectrum.h"

namespace {

using analysis::PairMeasure;

constexpr double kDt = 0.01;
constexpr double kDamping = 0.05;
// Matched by components (RotD50), the pair's RotDnn settles within a few per
// cent of the target but seldom within 5 % (docs/refine.md); 10 % is a
// tolerance both methods meet. The direct RotD100 step meets 5 % too.
constexpr double kTolerance = 0.10;
constexpr double kTightTolerance = 0.05;
constexpr double kFirst = 0.1, kLast = 2.0;

// A recorded pair's stand-in: 20 s of the El Centro 1940 N-S record
// (IELC180) and of the benchmarks' synthetic record, in cm/s2; unrelated,
// of different strengths and spectral shapes.
std::vector<double> readRecord(const std::string& name, double scale) {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/bench/data/" + name);
  std::vector<double> values;
  std::string line;
  while (values.size() < 2000 && std::getline(in, line)) {
    double v = 0.0;
    if (std::from_chars(line.data(), line.data() + line.size(), v).ec == std::errc())
      values.push_back(v * scale);
  }
  return values;
}
std::vector<double> elCentro() { return readRecord("elcentro1940_ns_ielc180_g.txt", 981.0); }
std::vector<double> otherMotion() { return readRecord("synthetic_8000_dt0p01.txt", 1.0); }

// A design-like shape: a plateau of PSA to 0.5 s, then falling as 1 / T;
// peak displacement in cm for acc in cm/s2.
double targetSd(double period, double /*damping*/) {
  const double psa = 700.0 * std::min(1.0, 0.5 / period);
  const double w = 2.0 * std::numbers::pi / period;
  return psa / (w * w);
}

analysis::MatchBand band() { return {kFirst, kLast, 1000, {kDamping}, targetSd, 0.0}; }

std::vector<analysis::MatchPoint> points() {
  std::vector<analysis::MatchPoint> p;
  for (double t : analysis::logSpacedPeriods(kFirst, kLast, 50))
    p.push_back({t, kDamping, targetSd(t, kDamping)});
  return p;
}

analysis::PairSettings settings() {
  const analysis::MatchSettings s{kTolerance, 30, 1.0, 0.0};
  return {s, s};
}

std::vector<double> rotated(const std::vector<double>& a1, const std::vector<double>& a2, size_t deg) {
  const double rad = static_cast<double>(deg) * std::numbers::pi / 180.0;
  std::vector<double> r(a1.size());
  for (size_t i = 0; i < r.size(); ++i) r[i] = a1[i] * std::cos(rad) + a2[i] * std::sin(rad);
  return r;
}

// The measure computed independently: the pair rotated explicitly at every
// angle, each rotated record's own spectrum, reduced over the angles.
std::vector<double> measureOfRotatedRecords(const std::vector<double>& a1, const std::vector<double>& a2,
                                            const std::vector<double>& periods, PairMeasure measure) {
  std::vector<std::array<double, analysis::kRotationAngles>> byPeriod(periods.size());
  for (size_t a = 0; a < analysis::kRotationAngles; ++a) {
    const auto s = analysis::responseSpectrum(rotated(a1, a2, a), kDt, periods, kDamping);
    for (size_t j = 0; j < periods.size(); ++j) byPeriod[j][a] = s[j].sd;
  }
  std::vector<double> out;
  for (const auto& peaks : byPeriod) {
    const analysis::RotatedPeaks r = analysis::reduceOverAngles(peaks);
    out.push_back(measure == PairMeasure::rotd100 ? r.rotd100 : r.rotd50);
  }
  return out;
}

struct Matched {
  std::vector<double> h1, h2;
  analysis::PairMatchResult result;
};

// Matched by components, or by the direct step (RotD100 only).
struct Case {
  PairMeasure measure;
  analysis::PairMethod method;
};

Matched matchedAt(const Case& c, double tolerance) {
  Matched out{elCentro(), otherMotion(), {}};
  const analysis::MatchSettings s{tolerance, 30, 1.0, 0.0};
  out.result = analysis::matchPair(out.h1, out.h2, kDt, points(), band(), {s, s, c.method}, c.measure);
  return out;
}

const Matched& matched(const Case& c) {
  using analysis::PairMethod;
  static const Matched direct = matchedAt({PairMeasure::rotd100, PairMethod::direct}, kTolerance),
                       rotd100 = matchedAt({PairMeasure::rotd100, PairMethod::components}, kTolerance),
                       rotd50 = matchedAt({PairMeasure::rotd50, PairMethod::components}, kTolerance);
  if (c.measure == PairMeasure::rotd50) return rotd50;
  return c.method == PairMethod::direct ? direct : rotd100;
}

// The largest |ratio of the components' spectra after / before - 1| at the
// grid's periods.
double ratioChange(const Matched& m) {
  const std::vector<double> periods = analysis::logSpacedPeriods(kFirst, kLast, 50);
  const auto before1 = analysis::responseSpectrum(m.h1, kDt, periods, kDamping);
  const auto before2 = analysis::responseSpectrum(m.h2, kDt, periods, kDamping);
  const auto after1 = analysis::responseSpectrum(m.result.h1.acc, kDt, periods, kDamping);
  const auto after2 = analysis::responseSpectrum(m.result.h2.acc, kDt, periods, kDamping);
  double worst = 0.0;
  for (size_t j = 0; j < periods.size(); ++j) {
    const double before = before1[j].sd / before2[j].sd, after = after1[j].sd / after2[j].sd;
    worst = std::max(worst, std::fabs(after / before - 1.0));
  }
  return worst;
}

void expectAtRest(const Matched& m) {
  for (const std::vector<double>* acc : {&m.result.h1.acc, &m.result.h2.acc}) {
    const analysis::RecordMeasures r = analysis::measureRecord(*acc, kDt, 981.0);
    EXPECT_LT(std::fabs(r.vEnd), 0.01);
    EXPECT_LT(std::fabs(r.dEnd), 0.1);
    EXPECT_NEAR(acc->front(), 0.0, 1e-9);
    EXPECT_NEAR(acc->back(), 0.0, 1e-9);
  }
}

class MatchPair : public ::testing::TestWithParam<Case> {};
INSTANTIATE_TEST_SUITE_P(Methods, MatchPair,
                         ::testing::Values(Case{PairMeasure::rotd100, analysis::PairMethod::direct},
                                           Case{PairMeasure::rotd100, analysis::PairMethod::components},
                                           Case{PairMeasure::rotd50, analysis::PairMethod::components}));

TEST_P(MatchPair, TheRotatedRecordsMeetTheTargetAtEveryPeriodOfTheBand) {
  const Matched& m = matched(GetParam());
  ASSERT_TRUE(m.result.converged) << m.result.worst;
  EXPECT_LE(m.result.worst, kTolerance);
  // Periods of its own, 300 a decade, none of them the matcher's grid.
  const std::vector<double> periods = analysis::logSpacedPeriods(kFirst, kLast, 300);
  const std::vector<double> measured =
      measureOfRotatedRecords(m.result.h1.acc, m.result.h2.acc, periods, GetParam().measure);
  for (size_t j = 0; j < periods.size(); ++j)
    EXPECT_NEAR(measured[j] / targetSd(periods[j], kDamping), 1.0, kTolerance + 1e-9) << periods[j];
}

TEST_P(MatchPair, EndsAtRest) { expectAtRest(matched(GetParam())); }

TEST(MatchPair, ByComponentsKeepsTheRatioOfTheComponentsSpectra) {
  // Both components get one correction, which keeps their ratio; each is
  // matched to its own target within the tolerance, which moves it by at
  // most (1 + tol) / (1 - tol) - 1 at a period.
  const double margin = (1.0 + kTolerance) / (1.0 - kTolerance) - 1.0;
  for (const PairMeasure measure : {PairMeasure::rotd100, PairMeasure::rotd50})
    EXPECT_LE(ratioChange(matched({measure, analysis::PairMethod::components})), margin);
}

TEST(MatchPair, TheDirectStepMeetsFivePerCentAtEveryAngleAndKeepsTheRatioWithinAQuarter) {
  const Matched m = matchedAt({PairMeasure::rotd100, analysis::PairMethod::direct}, kTightTolerance);
  ASSERT_TRUE(m.result.converged) << m.result.worst;
  // The records rotated explicitly at all 180 angles, at periods of the
  // test's own between the grid's.
  const std::vector<double> periods = analysis::logSpacedPeriods(kFirst, kLast, 300);
  const std::vector<double> measured =
      measureOfRotatedRecords(m.result.h1.acc, m.result.h2.acc, periods, PairMeasure::rotd100);
  for (size_t j = 0; j < periods.size(); ++j)
    EXPECT_NEAR(measured[j] / targetSd(periods[j], kDamping), 1.0, kTightTolerance + 1e-9) << periods[j];
  expectAtRest(m);
  // Each component's own peak is held only softly to its share of the
  // target, so no bound follows from the tolerance: on this pair, whose
  // components need corrections of up to a factor 2, the ratio of their
  // spectra moves by 0.25 at most (0.40 at 10 %, where it stops sooner;
  // 0.13 matched by components). Without those rows the ratio follows the
  // angle of RotD100 (0.33-1.38 on the bench's pairs).
  EXPECT_LE(ratioChange(m), 0.3);
}

double peakAcceleration(const std::vector<double>& acc) {
  double p = 0.0;
  for (double a : acc) p = std::max(p, std::fabs(a));
  return p;
}

TEST(MatchPair, TheDirectStepHoldsEachComponentsPeakAcceleration) {
  // Matched free, the components' PGAs move with the spectrum; given each
  // one's own, the short wavelets on its ground acceleration keep it within
  // the single component's margin above and within 5 % below.
  const std::vector<double> h1 = elCentro(), h2 = otherMotion();
  const double pga1 = peakAcceleration(h1), pga2 = peakAcceleration(h2);
  const auto matchedWith = [&](double p1, double p2) {
    return analysis::matchPair(
        h1, h2, kDt, points(), band(),
        {{kTightTolerance, 30, 1.0, p1}, {kTightTolerance, 30, 1.0, p2}, analysis::PairMethod::direct},
        PairMeasure::rotd100);
  };
  const analysis::PairMatchResult free = matchedWith(0.0, 0.0), held = matchedWith(pga1, pga2);
  ASSERT_TRUE(free.converged);
  ASSERT_GT(std::max(std::fabs(peakAcceleration(free.h1.acc) / pga1 - 1.0),
                     std::fabs(peakAcceleration(free.h2.acc) / pga2 - 1.0)),
            0.05);
  ASSERT_TRUE(held.converged) << held.worst;
  for (const auto& [acc, pga] : {std::pair{&held.h1.acc, pga1}, std::pair{&held.h2.acc, pga2}}) {
    const double change = peakAcceleration(*acc) / pga - 1.0;
    EXPECT_LE(change, analysis::matching::kPgaMargin + 1e-9);
    EXPECT_GE(change, -0.05);
  }
}

TEST(MatchPair, TheDirectStepDrawsTheCorrelationInsideItsLimit) {
  // H2 given a share of H1 correlates the two at about 0.25; matched free,
  // the coefficient stays beyond the code's 0.16, with the limit the step's
  // row brings it inside while RotD100 still converges at 5 %.
  const std::vector<double> h1 = elCentro();
  std::vector<double> h2 = otherMotion();
  double e1 = 0.0, e2 = 0.0;
  for (size_t k = 0; k < h1.size(); ++k) e1 += h1[k] * h1[k], e2 += h2[k] * h2[k];
  for (size_t k = 0; k < h1.size(); ++k) h2[k] += 0.3 * std::sqrt(e2 / e1) * h1[k];
  constexpr double kLimit = 0.16;
  ASSERT_GT(analysis::correlationCoefficient(h1, h2), 0.2);
  const auto matchedWith = [&](double limit) {
    const analysis::MatchSettings s{kTightTolerance, 30, 1.0, 0.0};
    return analysis::matchPair(h1, h2, kDt, points(), band(), {s, s, analysis::PairMethod::direct, limit},
                               PairMeasure::rotd100);
  };
  const analysis::PairMatchResult free = matchedWith(0.0), held = matchedWith(kLimit);
  ASSERT_TRUE(free.converged);
  EXPECT_GT(std::fabs(analysis::correlationCoefficient(free.h1.acc, free.h2.acc)), kLimit);
  ASSERT_TRUE(held.converged) << held.worst;
  EXPECT_LE(std::fabs(analysis::correlationCoefficient(held.h1.acc, held.h2.acc)), kLimit);
}

TEST(MatchPair, BandExtremesAreThoseOfTheMeasureNotOfAComponent) {
  // One record seen along axes turned by 30 deg: RotD100 is the record's own
  // spectrum, RotD50 cos 45 deg of it, at every period.
  const std::vector<double> a = elCentro();
  std::vector<double> h1(a.size()), h2(a.size());
  for (size_t i = 0; i < a.size(); ++i)
    h1[i] = std::cos(std::numbers::pi / 6) * a[i], h2[i] = std::sin(std::numbers::pi / 6) * a[i];
  // A flat ratio makes every scan period an extremum to narrow: few periods.
  const analysis::MatchBand own{
      0.3, 1.0, 10, {kDamping}, [&](double t, double d) { return analysis::peakResponse(a, kDt, t, d).sd; },
      0.0};
  const analysis::BandExtremes e100 =
      analysis::pairBandExtremes({h1, kDt}, {h2, kDt}, own, PairMeasure::rotd100);
  EXPECT_NEAR(e100.lowest.ratio, 1.0, 1e-9);
  EXPECT_NEAR(e100.highest.ratio, 1.0, 1e-9);
  const analysis::BandExtremes e50 =
      analysis::pairBandExtremes({h1, kDt}, {h2, kDt}, own, PairMeasure::rotd50);
  EXPECT_NEAR(e50.lowest.ratio, std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(e50.highest.ratio, std::sqrt(0.5), 1e-9);
}

TEST(MatchPair, RefusesComponentsSampledDifferently) {
  const std::vector<double> h1 = elCentro();
  const std::vector<double> h2(h1.begin(), h1.end() - 1);
  EXPECT_THROW(analysis::matchPair(h1, h2, kDt, points(), band(), settings(), PairMeasure::rotd100),
               std::invalid_argument);
}

}  // namespace
