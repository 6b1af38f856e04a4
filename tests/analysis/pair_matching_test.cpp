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
#include <vector>

#include "analysis/measures.h"
#include "analysis/oscillator.h"
#include "analysis/spectrum.h"

namespace {

using analysis::PairMeasure;

constexpr double kDt = 0.01;
constexpr double kDamping = 0.05;
// The pair's RotDnn settles within a few per cent of the target but seldom
// within 5 % (docs/refine.md); 10 % is a tolerance it meets.
constexpr double kTolerance = 0.10;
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

const Matched& matched(PairMeasure measure) {
  static const auto run = [](PairMeasure m) {
    Matched out{elCentro(), otherMotion(), {}};
    out.result = analysis::matchPair(out.h1, out.h2, kDt, points(), band(), settings(), m);
    return out;
  };
  static const Matched rotd100 = run(PairMeasure::rotd100), rotd50 = run(PairMeasure::rotd50);
  return measure == PairMeasure::rotd100 ? rotd100 : rotd50;
}

class MatchPair : public ::testing::TestWithParam<PairMeasure> {};
INSTANTIATE_TEST_SUITE_P(Measures, MatchPair, ::testing::Values(PairMeasure::rotd100, PairMeasure::rotd50));

TEST_P(MatchPair, TheRotatedRecordsMeetTheTargetAtEveryPeriodOfTheBand) {
  const Matched& m = matched(GetParam());
  ASSERT_TRUE(m.result.converged) << m.result.worst;
  EXPECT_LE(m.result.worst, kTolerance);
  // Periods of its own, 300 a decade, none of them the matcher's grid.
  const std::vector<double> periods = analysis::logSpacedPeriods(kFirst, kLast, 300);
  const std::vector<double> measured =
      measureOfRotatedRecords(m.result.h1.acc, m.result.h2.acc, periods, GetParam());
  for (size_t j = 0; j < periods.size(); ++j)
    EXPECT_NEAR(measured[j] / targetSd(periods[j], kDamping), 1.0, kTolerance + 1e-9) << periods[j];
}

TEST_P(MatchPair, KeepsTheRatioOfTheComponentsSpectraAndEndsAtRest) {
  const Matched& m = matched(GetParam());
  const std::vector<double> periods = analysis::logSpacedPeriods(kFirst, kLast, 50);
  const auto before1 = analysis::responseSpectrum(m.h1, kDt, periods, kDamping);
  const auto before2 = analysis::responseSpectrum(m.h2, kDt, periods, kDamping);
  const auto after1 = analysis::responseSpectrum(m.result.h1.acc, kDt, periods, kDamping);
  const auto after2 = analysis::responseSpectrum(m.result.h2.acc, kDt, periods, kDamping);
  // Both components get one correction, which keeps their ratio; each is
  // matched to its own target within the tolerance, which moves it by at
  // most (1 + tol) / (1 - tol) - 1 at a period.
  const double margin = (1.0 + kTolerance) / (1.0 - kTolerance) - 1.0;
  for (size_t j = 0; j < periods.size(); ++j) {
    const double before = before1[j].sd / before2[j].sd, after = after1[j].sd / after2[j].sd;
    EXPECT_NEAR(after / before, 1.0, margin) << periods[j];
  }
  for (const std::vector<double>* acc : {&m.result.h1.acc, &m.result.h2.acc}) {
    const analysis::RecordMeasures r = analysis::measureRecord(*acc, kDt, 981.0);
    EXPECT_LT(std::fabs(r.vEnd), 0.01);
    EXPECT_LT(std::fabs(r.dEnd), 0.1);
    EXPECT_NEAR(acc->front(), 0.0, 1e-9);
    EXPECT_NEAR(acc->back(), 0.0, 1e-9);
  }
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
