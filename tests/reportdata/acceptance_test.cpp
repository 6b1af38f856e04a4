// The acceptance rules on hand-made spectra whose ratios are known exactly
// (a target of 1 g makes each motion's PSA its own ratio).
#include "reportdata/acceptance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "reportdata/record_flags.h"

namespace {

using reportdata::Band;
using reportdata::Outcome;

const std::vector<double> kPeriods = {0.1, 0.2, 0.5, 1.0, 2.0};

TEST(Acceptance, BandDefaultsToThePeriodsAndMustHoldOne) {
  const Band whole = reportdata::resolveBand(std::nullopt, kPeriods);
  EXPECT_EQ(whole.lo, 0.1);
  EXPECT_EQ(whole.hi, 2.0);
  EXPECT_EQ(reportdata::resolveBand(Band{0.2, 1.0}, kPeriods).hi, 1.0);
  for (const Band& bad : {Band{0.05, 1.0}, Band{0.2, 3.0}, Band{1.0, 0.5}, Band{0.0, 1.0}, Band{0.25, 0.45}})
    EXPECT_THROW(reportdata::resolveBand(bad, kPeriods), std::invalid_argument) << bad.lo << ":" << bad.hi;
}

TEST(Acceptance, EachMotionWithinTheToleranceAndTheMeanAboveItsFloor) {
  struct Case {
    const char* name;
    std::vector<double> motion;  // = its ratio to the target
    Band band;
    Outcome outcome;
    double worstRatio, worstPeriod;
  };
  const Band all{0.1, 2.0};
  const Case cases[] = {
      {"matches", {1, 1, 1, 1, 1}, all, Outcome::pass, 1.0, 0.1},
      {"on both limits", {0.9, 1.3, 1, 1, 1}, all, Outcome::pass, 0.9, 0.1},
      {"too low", {0.89, 1, 1, 1, 1}, all, Outcome::fail, 0.89, 0.1},
      {"too high", {1, 1, 1, 1, 1.31}, all, Outcome::fail, 1.31, 2.0},
      {"the further outside counts", {0.85, 1, 1.5, 1, 1}, all, Outcome::fail, 1.5, 0.5},
      {"outside the band only", {0.5, 1, 1, 1, 2}, Band{0.2, 1.0}, Outcome::pass, 1.0, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reportdata::SuiteSpectra s{kPeriods, std::vector<double>(5, 1.0), {c.motion}, c.motion};
    reportdata::AcceptanceRules rules;  // mean >= 0.9, motions within -10 %..+30 %
    const std::vector<reportdata::Check> checks = reportdata::acceptanceChecks(s, c.band, rules);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].motion, 1);
    EXPECT_EQ(checks[1].outcome, c.outcome);
    EXPECT_EQ(checks[1].worstRatio, c.worstRatio);
    EXPECT_EQ(checks[1].worstPeriod, c.worstPeriod);
    EXPECT_EQ(reportdata::allPassed(checks),
              checks[0].outcome == Outcome::pass && c.outcome == Outcome::pass);
  }
}

TEST(Acceptance, MeanRuleHasNoUpperLimit) {
  reportdata::SuiteSpectra s{
      kPeriods, std::vector<double>(5, 2.0), {{3, 3, 3, 3, 3}, {1, 1, 1, 1, 1}}, {2, 2, 2, 2, 1.79}};
  reportdata::AcceptanceRules rules;
  const auto checks = reportdata::acceptanceChecks(s, {0.1, 2.0}, rules);
  EXPECT_EQ(checks[0].outcome, Outcome::fail);  // 1.79 / 2 below 0.9
  EXPECT_EQ(checks[0].worstRatio, 0.895);
  rules.meanMin = 0.85;
  EXPECT_EQ(reportdata::acceptanceChecks(s, {0.1, 2.0}, rules)[0].outcome, Outcome::pass);
}

TEST(Acceptance, ZeroOverZeroFailsAndNoTargetSkips) {
  reportdata::SuiteSpectra zero{{1.0}, {0.0}, {{0.0}}, {0.0}};
  for (const auto& c : reportdata::acceptanceChecks(zero, {1.0, 1.0}, {}))
    EXPECT_EQ(c.outcome, Outcome::fail);
  reportdata::SuiteSpectra untargeted{kPeriods, {}, {{1, 1, 1, 1, 1}}, {1, 1, 1, 1, 1}};
  const auto checks = reportdata::acceptanceChecks(untargeted, {0.1, 2.0}, {});
  ASSERT_EQ(checks.size(), 2u);
  for (const auto& c : checks) EXPECT_EQ(c.outcome, Outcome::skipped);
  EXPECT_TRUE(reportdata::allPassed(checks));
}

TEST(Acceptance, RatioStatsOverTheBand) {
  const std::vector<double> ratios = {0.5, std::exp(0.1), std::exp(-0.1), 1.0, 4.0};
  const reportdata::RatioStats s = reportdata::ratioStats(kPeriods, ratios, {0.2, 1.0});
  EXPECT_EQ(s.min, std::exp(-0.1));
  EXPECT_EQ(s.max, std::exp(0.1));
  EXPECT_NEAR(s.rmsLn, std::sqrt(0.02 / 3.0), 1e-15);
}

// A held pulse's window (open) leaves its periods unjudged: an excess
// there passes, one at its ends or outside fails, and asked to judge the
// window the rules see it again. Periods 0.1, 0.2, 0.5, 1, 2.
TEST(Acceptance, APulsesWindowIsLeftUnjudgedUnlessAsked) {
  struct Case {
    const char* name;
    std::vector<double> motion;  // = its ratio to the target
    analysis::PulseWindow window;
    bool judgeWindow;
    Outcome outcome;
    double worstRatio, worstPeriod, ratioMax;
  };
  const Case cases[] = {
      {"the excess inside the window", {1, 1, 1.9, 1, 1}, {0.25, 1.0}, false, Outcome::pass, 1.0, 0.1, 1.0},
      {"the window judged", {1, 1, 1.9, 1, 1}, {0.25, 1.0}, true, Outcome::fail, 1.9, 0.5, 1.9},
      {"at the window's end", {1, 1, 1.9, 1.5, 1}, {0.25, 1.0}, false, Outcome::fail, 1.5, 1.0, 1.5},
      {"a dip inside, an excess outside",
       {1, 1.4, 0.5, 1, 1},
       {0.3, 1.5},
       false,
       Outcome::fail,
       1.4,
       0.2,
       1.4},
  };
  const Band all{0.1, 2.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reportdata::SuiteSpectra s{kPeriods, std::vector<double>(5, 1.0), {c.motion}, c.motion};
    reportdata::AcceptanceRules rules;
    rules.pulseWindow = c.window;
    rules.judgePulseWindow = c.judgeWindow;
    const std::vector<reportdata::Check> checks = reportdata::acceptanceChecks(s, all, rules);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].outcome, c.outcome);
    EXPECT_EQ(checks[1].worstRatio, c.worstRatio);
    EXPECT_EQ(checks[1].worstPeriod, c.worstPeriod);
    EXPECT_EQ(checks[0].outcome, Outcome::pass);  // the mean rule has no upper limit; no dip judged below 0.9
    EXPECT_EQ(reportdata::ratioStats(kPeriods, c.motion, all, reportdata::unjudgedWindow(rules)).max,
              c.ratioMax);
  }
}

TEST(Acceptance, TheBandOutsideAWindowAndAWindowCoveringIt) {
  const Band band{0.1, 2.0};
  const auto parts = [&](analysis::PulseWindow w) { return reportdata::bandsOutside(band, w); };
  ASSERT_EQ(parts({0.25, 1.0}).size(), 2u);
  EXPECT_EQ(parts({0.25, 1.0})[0].hi, 0.25);
  EXPECT_EQ(parts({0.25, 1.0})[1].lo, 1.0);
  ASSERT_EQ(parts({0.05, 1.0}).size(), 1u);
  EXPECT_EQ(parts({0.05, 1.0})[0].lo, 1.0);
  ASSERT_EQ(parts({1.0, 4.0}).size(), 1u);
  EXPECT_EQ(parts({1.0, 4.0})[0].hi, 1.0);
  EXPECT_TRUE(parts({0.05, 4.0}).empty());
  EXPECT_EQ(reportdata::bandsOutside(band, std::nullopt).size(), 1u);
  EXPECT_NO_THROW(reportdata::requireJudgedPeriod(band, analysis::PulseWindow{0.1, 2.0}, kPeriods));
  EXPECT_THROW(reportdata::requireJudgedPeriod(Band{0.2, 1.0}, analysis::PulseWindow{0.1, 2.0}, kPeriods),
               std::invalid_argument);
}

TEST(RecordFlags, LonePeakAndEndVelocity) {
  struct Case {
    std::vector<double> acc;
    bool lonePeak;
  };
  const Case cases[] = {
      {{0, 1, 0}, true},      {{1, 2, 1}, false},  // exactly twice is not more
      {{1, 2.001, -1}, true}, {{0.5, -3, 1}, true}, {{0, 0, 5}, true},  {{5, 3}, false},
      {{5}, false},           {{}, false},          {{0, 0, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reportdata::hasLonePeak(c.acc), c.lonePeak) << ::testing::PrintToString(c.acc);
  analysis::RecordMeasures m{};
  m.pgv = 100.0;
  for (const auto& [vEnd, flagged] : {std::pair{1.0, false}, {1.01, true}, {-2.0, true}, {0.0, false}}) {
    m.vEnd = vEnd;
    EXPECT_EQ(reportdata::endsWithVelocity(m), flagged) << vEnd;
  }
}

TEST(RecordFlags, DisplacementDriftAtEitherLimit) {
  struct Case {
    double pgd, dEnd;
    bool drift;
  };
  const Case cases[] = {
      {100.0, 10.0, false}, {100.0, -10.0, false},  // at the limits is not beyond
      {100.001, 0.0, true}, {20.0, 10.001, true},  {20.0, -10.5, true},
      {151.0, 151.0, true}, {0.0, 0.0, false},
  };
  analysis::RecordMeasures m{};
  for (const Case& c : cases) {
    m.pgd = c.pgd;
    m.dEnd = c.dEnd;
    EXPECT_EQ(reportdata::hasDisplacementDrift(m), c.drift) << c.pgd << " " << c.dEnd;
  }
}

}  // namespace
