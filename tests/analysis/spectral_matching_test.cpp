#include "analysis/spectral_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/baseline.h"
#include "analysis/match_band.h"
#include "analysis/measures.h"
#include "analysis/oscillator.h"
#include "analysis/spectrum.h"
#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"

namespace {

constexpr double kDt = 0.01;
constexpr double kDamping = 0.05;

// 10 s of twenty sines from 0.3 to 12 Hz with fixed phases under a
// trapezoid envelope, at rest at its end.
std::vector<double> quakeLikeRecord() {
  std::vector<double> acc(1001);
  for (size_t i = 0; i < acc.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    const double e = std::min({t / 1.5, 1.0, (10.0 - t) / 4.0});
    double a = 0.0;
    for (int k = 0; k < 20; ++k) {
      const double f = 0.3 * std::pow(40.0, k / 19.0);
      a += 40.0 * std::sin(2.0 * std::numbers::pi * f * t + 2.399 * k);
    }
    acc[i] = e * a;
  }
  return analysis::removeDrift(acc, kDt);
}

// The record's own spectrum as the target.
std::vector<analysis::MatchPoint> ownSpectrum(const std::vector<double>& acc) {
  std::vector<analysis::MatchPoint> points;
  for (double t : analysis::logSpacedPeriods(0.1, 2.0, 20))
    points.push_back({t, kDamping, analysis::peakResponse(acc, kDt, t, kDamping).sd});
  return points;
}

TEST(MatchSpectrum, ARecordThatAlreadyMatchesIsKept) {
  const std::vector<double> acc = quakeLikeRecord();
  const auto points = ownSpectrum(acc);
  const analysis::MatchResult r = analysis::matchSpectrum(acc, kDt, points, {0.05, 10, 1.0});
  EXPECT_TRUE(r.converged);
  EXPECT_EQ(r.iterations, 0);
  EXPECT_LE(r.worst, 1e-9);
  for (size_t i = 0; i < acc.size(); i += 50) EXPECT_NEAR(r.acc[i], acc[i], 1e-9) << i;
}

TEST(MatchSpectrum, BringsARecordScaledByEightTenthsBack) {
  const std::vector<double> acc = quakeLikeRecord();
  const auto points = ownSpectrum(acc);
  std::vector<double> seed(acc);
  for (double& a : seed) a *= 0.8;
  ASSERT_NEAR(analysis::worstDeviation(seed, kDt, points), 0.2, 1e-9);

  const analysis::MatchResult r = analysis::matchSpectrum(seed, kDt, points, {0.03, 20, 1.0});
  EXPECT_TRUE(r.converged) << "worst " << r.worst;
  EXPECT_LE(analysis::worstDeviation(r.acc, kDt, points), 0.03);
  EXPECT_GE(r.iterations, 1);
  const analysis::RecordMeasures m = analysis::measureRecord(r.acc, kDt, 981.0);
  EXPECT_LT(std::fabs(m.vEnd), 1e-9 * m.pgv);
  EXPECT_LT(std::fabs(m.dEnd), 1e-9 * m.pgd);
}

TEST(MatchSpectrum, KeepsTheBestStateWhenTheLimitIsReached) {
  const std::vector<double> acc = quakeLikeRecord();
  const auto points = ownSpectrum(acc);
  std::vector<double> seed(acc);
  for (size_t i = 0; i < seed.size(); ++i) seed[i] *= 0.6 + 0.8 * static_cast<double>(i % 7) / 6.0;
  const analysis::MatchResult r = analysis::matchSpectrum(seed, kDt, points, {1e-4, 2, 1.0});
  EXPECT_FALSE(r.converged);
  EXPECT_LE(r.worst, analysis::worstDeviation(analysis::removeDrift(seed, kDt), kDt, points));
  EXPECT_DOUBLE_EQ(r.worst, analysis::worstDeviation(r.acc, kDt, points));
}

// The iteration is sensitive near convergence, so the peaks it steers by
// must not depend on the kernel set: every set gives the same record.
TEST(MatchSpectrum, EveryKernelSetGivesTheSameRecord) {
  const std::vector<double> acc = quakeLikeRecord();
  auto points = ownSpectrum(acc);
  for (size_t i = 0; i < points.size(); ++i)
    points[i].target *= 1.0 + 0.15 * std::sin(1.7 * static_cast<double>(i));
  std::vector<double> first;
  for (const kernels::KernelSet* set : kernels::compiledKernelSets()) {
    if (!kernels::runsHere(set->isa)) continue;
    const kernels::ForcedKernels forced(*set);
    const analysis::MatchResult r = analysis::matchSpectrum(acc, kDt, points, {0.03, 8, 1.0, 0.0});
    if (first.empty()) first = r.acc;
    EXPECT_EQ(r.acc, first) << set->name;
  }
  EXPECT_FALSE(first.empty());
}

TEST(MatchSpectrum, RefusesWhatCannotBeMatched) {
  const std::vector<double> zeros(1001, 0.0);
  const std::vector<analysis::MatchPoint> points = {{0.5, kDamping, 1.0}};
  EXPECT_THROW(analysis::matchSpectrum(zeros, kDt, points, {}), std::invalid_argument);
  EXPECT_THROW(analysis::matchSpectrum(quakeLikeRecord(), kDt, points, {0.0, 10, 1.0}),
               std::invalid_argument);
}

// Three samples are the fewest the drift removal fits: two are refused, three
// are matched like any record.
// At rest at both ends, with its first and last samples zero, a record of
// n samples has n - 4 to match with.
TEST(MatchSpectrum, NeedsFiveSamples) {
  const std::vector<analysis::MatchPoint> points = {{0.5, kDamping, 1.0}};
  EXPECT_THROW(analysis::matchSpectrum(std::vector<double>{1.0, -2.0, 1.0, 0.5}, kDt, points, {}),
               std::invalid_argument);
  const analysis::MatchResult r =
      analysis::matchSpectrum(std::vector<double>{0.3, 1.0, -2.0, 1.0, 0.2}, kDt, points, {});
  EXPECT_EQ(r.acc.size(), 5u);
  EXPECT_TRUE(r.converged);
  EXPECT_LE(analysis::worstDeviation(r.acc, kDt, points), 0.05);
}

double peakAcceleration(const std::vector<double>& acc) {
  double p = 0.0;
  for (double a : acc) p = std::max(p, std::fabs(a));
  return p;
}

// Raising the spectrum by 15 % raises the record's peak acceleration with
// it, by more than 5 % here, and lowering it lowers it as much; given the
// seed's peak acceleration to hold, the match keeps it within the 3 %
// margin above and, where the spectrum's short periods (which tend to the
// PGA) leave room, within 5 % below, at the same tolerance.
TEST(MatchSpectrum, HoldsThePeakGroundAcceleration) {
  const std::vector<double> acc = quakeLikeRecord();
  const double pga = peakAcceleration(acc);
  struct Case {
    double scale, shortest, tolerance, held;
  };
  for (const Case& c :
       {Case{1.15, 0.05, 0.02, 0.03}, Case{1.15, 0.1, 0.02, 0.03}, Case{1.15, 0.1, 0.01, 0.03},
        Case{0.85, 0.1, 0.02, 0.05}, Case{0.85, 0.1, 0.01, 0.05}}) {
    std::vector<analysis::MatchPoint> points;
    for (double t : analysis::logSpacedPeriods(c.shortest, 2.0, 20))
      points.push_back({t, kDamping, c.scale * analysis::peakResponse(acc, kDt, t, kDamping).sd});
    const std::string at = "spectrum times " + std::to_string(c.scale) + " from " +
                           std::to_string(c.shortest) + " s, tolerance " + std::to_string(c.tolerance);
    const analysis::MatchResult free = analysis::matchSpectrum(acc, kDt, points, {c.tolerance, 20, 1.0, 0.0});
    const analysis::MatchResult held = analysis::matchSpectrum(acc, kDt, points, {c.tolerance, 20, 1.0, pga});
    ASSERT_TRUE(free.converged) << at;
    ASSERT_GT(std::fabs(peakAcceleration(free.acc) / pga - 1.0), 0.05) << at;
    EXPECT_TRUE(held.converged) << at;
    EXPECT_LE(std::fabs(peakAcceleration(held.acc) / pga - 1.0), c.held) << at;
    EXPECT_LE(analysis::worstDeviation(held.acc, kDt, points), c.tolerance) << at;
  }
}

// A target that waves between the points: matched at a few periods, the
// record strays at the periods between them.
double wavyTargetSd(const std::vector<double>& acc, double period) {
  return analysis::peakResponse(acc, kDt, period, kDamping).sd *
         (1.0 + 0.12 * std::sin(4.0 * std::log(period)));
}

std::vector<analysis::MatchPoint> wavyTarget(const std::vector<double>& acc, int perDecade) {
  std::vector<analysis::MatchPoint> points;
  for (double t : analysis::logSpacedPeriods(0.1, 2.0, perDecade))
    points.push_back({t, kDamping, wavyTargetSd(acc, t)});
  return points;
}

analysis::MatchBand wavyBand(const std::vector<double>& acc, double first, double last) {
  return {first, last, 100, {kDamping}, [acc](double t, double) { return wavyTargetSd(acc, t); }, 0.0};
}

// Largest |PSA / target - 1| on a scan far denser than the band search's,
// by the spectrum's own code: a lower bound of the true worst.
double worstOnDenseScan(const std::vector<double>& result, const std::vector<double>& seed) {
  const std::vector<double> periods = analysis::logSpacedPeriods(0.1, 2.0, 2000);
  const auto s = analysis::responseSpectrum(result, kDt, periods, kDamping);
  double worst = 0.0;
  for (size_t i = 0; i < periods.size(); ++i)
    worst = std::max(worst, std::fabs(s[i].sd / wavyTargetSd(seed, periods[i]) - 1.0));
  return worst;
}

TEST(MatchSpectrumChecked, ExtremaOutsideJoinUntilTheWholeBandMatches) {
  const std::vector<double> acc = quakeLikeRecord();
  const auto points = wavyTarget(acc, 5);
  const analysis::MatchSettings settings{0.03, 20, 1.0, 0.0};
  const analysis::MatchResult plain = analysis::matchSpectrum(acc, kDt, points, settings);
  ASSERT_TRUE(plain.converged);
  ASSERT_GT(worstOnDenseScan(plain.acc, acc), 0.1);

  const analysis::MatchBand band = wavyBand(acc, 0.1, 2.0);
  const analysis::MatchResult r = analysis::matchSpectrumChecked(acc, kDt, points, band, settings);
  EXPECT_TRUE(r.converged);
  EXPECT_LE(analysis::worstDeviation(r.acc, kDt, points), settings.tolerance);
  EXPECT_LE(worstOnDenseScan(r.acc, acc), settings.tolerance);
  // worst is over the points and the whole band.
  EXPECT_EQ(r.worst, std::max(analysis::worstDeviation(r.acc, kDt, points),
                              analysis::bandExtremes(r.acc, kDt, band).worst));
  EXPECT_LE(r.worst, settings.tolerance);
  EXPECT_GT(r.iterations, plain.iterations) << "the rounds' adjustments count too";
  const analysis::RecordMeasures m = analysis::measureRecord(r.acc, kDt, 981.0);
  EXPECT_LT(std::fabs(m.vEnd), 1e-9 * m.pgv);
  EXPECT_LT(std::fabs(m.dEnd), 1e-9 * m.pgd);
}

// Where the points are not matched, or the band holds already, there is
// nothing to search: the result is matchSpectrum's, bit for bit.
TEST(MatchSpectrumChecked, IsThePlainMatchWhereNoRoundIsNeeded) {
  const std::vector<double> acc = quakeLikeRecord();
  const auto points = wavyTarget(acc, 5);
  struct Case {
    const char* what;
    analysis::MatchSettings settings;
    analysis::MatchBand band;
    bool onPoints;  // whether matchSpectrum converges on the points
  };
  const Case cases[] = {{"points not matched", {1e-6, 2, 1.0, 0.0}, wavyBand(acc, 0.1, 2.0), false},
                        {"band of a point alone", {0.03, 20, 1.0, 0.0}, wavyBand(acc, 0.1, 0.1), true}};
  for (const Case& c : cases) {
    const analysis::MatchResult plain = analysis::matchSpectrum(acc, kDt, points, c.settings);
    ASSERT_EQ(plain.converged, c.onPoints) << c.what;
    const analysis::MatchResult r = analysis::matchSpectrumChecked(acc, kDt, points, c.band, c.settings);
    EXPECT_EQ(r.acc, plain.acc) << c.what;
    EXPECT_EQ(r.iterations, plain.iterations) << c.what;
    EXPECT_EQ(r.converged, plain.converged) << c.what;
    EXPECT_EQ(r.worst, plain.worst) << c.what;
  }
}

// At 10 % damping the spectrum's short periods lie close to the PGA, so a
// target raised 50 % there cannot be met with the seed's PGA held: the
// passes alone stall outside the tolerance, and the checked match, which
// runs again with the hold loosened and then without it, converges.
TEST(MatchSpectrumChecked, LoosensThePgaHoldWhereTheTargetAsksForAnotherPga) {
  const std::vector<double> acc = quakeLikeRecord();
  const double pga = peakAcceleration(acc);
  constexpr double kTenPercent = 0.1;
  const auto target = [&](double t, double) {
    return 1.5 * analysis::peakResponse(acc, kDt, t, kTenPercent).sd;
  };
  std::vector<analysis::MatchPoint> points;
  for (double t : analysis::logSpacedPeriods(0.02, 1.0, 20))
    points.push_back({t, kTenPercent, target(t, 0.0)});
  const analysis::MatchBand band{0.02, 1.0, 100, {kTenPercent}, target, 0.0};
  const analysis::MatchSettings settings{0.05, 20, 1.0, pga};
  const analysis::MatchResult held = analysis::matchSpectrum(acc, kDt, points, settings);
  ASSERT_FALSE(held.converged);
  ASSERT_LT(std::fabs(peakAcceleration(held.acc) / pga - 1.0), 1.5 - 1.0 - settings.tolerance);
  const analysis::MatchResult r = analysis::matchSpectrumChecked(acc, kDt, points, band, settings);
  EXPECT_TRUE(r.converged);
  EXPECT_LE(r.worst, settings.tolerance);
  EXPECT_LE(
      std::max(analysis::worstDeviation(r.acc, kDt, points), analysis::bandExtremes(r.acc, kDt, band).worst),
      settings.tolerance);
  // The result says how its PGA was held, and its PGA bears that out.
  ASSERT_NE(r.pgaHold, analysis::PgaHold::asAsked);
  if (r.pgaHold == analysis::PgaHold::loosened) {
    EXPECT_LE(std::fabs(peakAcceleration(r.acc) / pga - 1.0), analysis::kPgaLooseMargin + 1e-9);
  }
  EXPECT_EQ(held.pgaHold, analysis::PgaHold::asAsked);
}

// A record converged on the points whose rounds end outside the tolerance
// is not the end: the passes go on from the seed after the one it came
// from, and the rounds' spending counts in the iterations.
TEST(MatchCheckedFromSeed, GoesOnFromTheSeedWithTheNextPassWhereTheRoundsEndOutside) {
  const std::vector<double> acc = quakeLikeRecord();
  const auto points = ownSpectrum(acc);
  std::vector<double> seed(acc);
  for (double& a : seed) a *= 0.8;
  const analysis::MatchSettings settings{0.03, 20, 1.0, 0.0};
  const analysis::PassMatch first = analysis::matchSpectrumFromPass(seed, kDt, points, settings, 0);
  ASSERT_TRUE(first.result.converged);
  ASSERT_LT(first.pass + 1, analysis::kMatchPasses);
  const analysis::PassMatch next =
      analysis::matchSpectrumFromPass(seed, kDt, points, settings, first.pass + 1);
  ASSERT_TRUE(next.result.converged);

  std::vector<analysis::MatchResult> handed;
  constexpr int kRoundsSpent = 7;
  const auto rounds = [&](const analysis::MatchResult& onPoints) {
    handed.push_back(onPoints);
    analysis::MatchResult kept = onPoints;
    kept.converged = handed.size() > 1;
    kept.worst = kept.converged ? 0.01 : 0.2;
    return analysis::CheckedRounds{kept, onPoints.iterations + kRoundsSpent};
  };
  const analysis::MatchResult r = analysis::matchCheckedFromSeed(seed, kDt, points, settings, rounds);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].acc, first.result.acc);
  EXPECT_EQ(handed[1].acc, next.result.acc);
  EXPECT_EQ(handed[1].iterations, next.result.iterations + first.result.iterations + kRoundsSpent);
  EXPECT_TRUE(r.converged);
  EXPECT_EQ(r.acc, next.result.acc);
  EXPECT_EQ(r.worst, 0.01);
}

// Rounds that never bring the band within: every pass that converges on
// the points is checked once, and the one the rounds left closest is kept,
// not the last; a pass that does not exist is refused.
TEST(MatchCheckedFromSeed, KeepsTheClosestCheckedStateWhereNoneIsWithin) {
  const std::vector<double> acc = quakeLikeRecord();
  const auto points = ownSpectrum(acc);
  std::vector<double> seed(acc);
  for (double& a : seed) a *= 0.8;
  const analysis::MatchSettings settings{0.03, 20, 1.0, 0.0};
  const double worsts[] = {0.3, 0.1, 0.2};
  size_t calls = 0;
  std::vector<double> closest;
  const auto rounds = [&](const analysis::MatchResult& onPoints) {
    analysis::MatchResult kept = onPoints;
    kept.converged = false;
    kept.worst = worsts[std::min(calls, std::size(worsts) - 1)];
    if (calls == 1) closest = onPoints.acc;
    ++calls;
    return analysis::CheckedRounds{kept, onPoints.iterations};
  };
  const analysis::MatchResult r = analysis::matchCheckedFromSeed(seed, kDt, points, settings, rounds);
  EXPECT_GE(calls, 2u);
  EXPECT_LE(calls, analysis::kMatchPasses);
  EXPECT_FALSE(r.converged);
  EXPECT_EQ(r.worst, 0.1);
  EXPECT_EQ(r.acc, closest);
  EXPECT_THROW(analysis::matchSpectrumFromPass(seed, kDt, points, settings, analysis::kMatchPasses),
               std::invalid_argument);
}

}  // namespace

// Where the passes that keep the energy low stop short, the next pass goes
// on from the closest record they reached, not from the seed: it adds only
// what closing the rest needs, less than the same pass from the seed.
TEST(MatchSpectrum, APassWithoutTheEnergyWeightGoesOnFromTheClosestKeptRecord) {
  const std::vector<double> acc = quakeLikeRecord();
  const auto points = wavyTarget(acc, 20);
  const analysis::MatchSettings settings{0.005, 5, 1.0, 0.0};
  const analysis::PassMatch after = analysis::matchSpectrumFromPass(acc, kDt, points, settings, 0);
  ASSERT_TRUE(after.result.converged);
  ASSERT_EQ(after.pass, 4u) << "the first pass without the energy weight";
  const analysis::PassMatch fromSeed = analysis::matchSpectrumFromPass(acc, kDt, points, settings, 4);
  ASSERT_TRUE(fromSeed.result.converged);
  ASSERT_EQ(fromSeed.pass, 4u);
  const auto added = [&](const std::vector<double>& r) {
    return analysis::measureRecord(r, kDt, 981.0).arias / analysis::measureRecord(acc, kDt, 981.0).arias -
           1.0;
  };
  EXPECT_LT(added(after.result.acc), 0.7 * added(fromSeed.result.acc));
}
