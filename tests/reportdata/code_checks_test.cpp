// Each code's rules on small suites built to meet every rule exactly at its
// limit; each case moves one fact onto or just past one limit (a margin of
// 1e-4 of it) and expects that rule alone to change. Targets of 1 g (and a
// target density of 1) make each figure its own ratio.
#include "reportdata/code_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/spectrum.h"
#include "reportdata/acceptance.h"
#include "reportdata/code_rules.h"

namespace {

using reportdata::CodeCheck;
using reportdata::Outcome;
using reportdata::SuiteFacts;

constexpr double kMargin = 1e-4;  // relative, past a limit

void setGrid(SuiteFacts& f, std::vector<double> periods, size_t spectra) {
  f.periods = std::move(periods);
  f.target.assign(f.periods.size(), 1.0);
  f.psa.assign(spectra, std::vector<double>(f.periods.size(), 1.0));
}

struct Case {
  const char* name;
  std::function<void(SuiteFacts&)> change;
  const char* rule;  // the start of the rule's text
  const char* subject;
  Outcome outcome;
  double value;
};

const CodeCheck* find(const std::vector<CodeCheck>& checks, const std::string& rule,
                      const std::string& subject) {
  for (const CodeCheck& c : checks)
    if (c.rule.rfind(rule, 0) == 0 && c.subject == subject) return &c;
  return nullptr;
}

// The changed rule has the outcome and figure the case states; every other
// check still passes, so a fact moves one rule only.
void expectOnly(const std::vector<CodeCheck>& checks, const Case& c) {
  const CodeCheck* hit = find(checks, c.rule, c.subject);
  ASSERT_NE(hit, nullptr) << c.rule << " / " << c.subject;
  EXPECT_EQ(hit->outcome, c.outcome);
  EXPECT_NEAR(hit->value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value)));
  for (const CodeCheck& other : checks) {
    if (&other != hit) {
      EXPECT_EQ(other.outcome, Outcome::pass) << other.rule << " / " << other.subject;
    }
  }
}

// --- EN 1998-1 --------------------------------------------------------------

// Three records on 20 periods per decade over 0.05-4 s, each at the target;
// T1 = 0.5 s checks 0.1-1 s; ag S = 0.3 g; stationary parts of 10 s.
SuiteFacts ec8Suite() {
  SuiteFacts f;
  setGrid(f, analysis::logSpacedPeriods(0.05, 4.0, 20), 3);
  f.zeroPeriod = {0.3, 0.3, 0.3};
  f.stationaryDuration = {10.0, 10.0, 10.0};
  return f;
}

reportdata::Ec8Rules ec8Rules() {
  reportdata::Ec8Rules r;
  r.t1 = 0.5;
  r.agS = 0.3;
  return r;
}

size_t firstPeriodAbove(const SuiteFacts& f, double t) {
  size_t i = 0;
  while (f.periods[i] <= t) ++i;
  return i;
}

TEST(Ec8Checks, EachRuleAtItsLimitAndJustPast) {
  const char* mean = "mean 5 % spectrum";
  const auto meanAt = [](size_t i, double v) {
    return [=](SuiteFacts& f) {
      for (auto& s : f.psa) s[i] = v;
    };
  };
  const SuiteFacts base = ec8Suite();
  const size_t inBand = firstPeriodAbove(base, 0.5), above = firstPeriodAbove(base, 1.0);
  const Case cases[] = {
      {"as built", [](SuiteFacts&) {}, "number of records", "suite", Outcome::pass, 3.0},
      {"two records",
       [](SuiteFacts& f) {
         f.psa.pop_back();
         f.zeroPeriod.pop_back();
         f.stationaryDuration.pop_back();
       },
       "number of records", "suite", Outcome::fail, 2.0},
      {"zero period just low",
       [](SuiteFacts& f) {
         f.zeroPeriod = {0.3, 0.3, 0.3 * (1 - 3 * kMargin)};
       },
       "mean zero-period", "suite", Outcome::fail, 0.3 * (1 - kMargin)},
      // Three records at 0.9 have a mean of 0.8999999999999999: on the limit.
      {"mean on 0.9", meanAt(inBand, 0.9), mean, "suite", Outcome::pass, 0.9},
      {"mean just under 0.9", meanAt(inBand, 0.9 * (1 - kMargin)), mean, "suite", Outcome::fail,
       0.9 * (1 - kMargin)},
      {"a dip beyond 2 T1", meanAt(above, 0.5), mean, "suite", Outcome::pass, 1.0},
      {"stationary part just short", [](SuiteFacts& f) { f.stationaryDuration[1] = 10.0 * (1 - kMargin); },
       "stationary part", "motion 2", Outcome::fail, 10.0 * (1 - kMargin)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SuiteFacts f = base;
    c.change(f);
    expectOnly(reportdata::ec8Checks(f, ec8Rules()), c);
  }
}

// The band's ends are its own: 2 T1 on a grid period holds that period.
TEST(Ec8Checks, TheBandHoldsBothEnds) {
  const SuiteFacts base = ec8Suite();
  reportdata::Ec8Rules rules = ec8Rules();
  const size_t edge = 30;
  rules.t1 = base.periods[edge] / 2.0;
  for (const auto& [index, outcome] : {std::pair{edge, Outcome::fail}, {edge + 1, Outcome::pass}}) {
    SuiteFacts f = base;
    for (auto& s : f.psa) s[index] = 0.8;
    EXPECT_EQ(find(reportdata::ec8Checks(f, rules), "mean 5 % spectrum", "suite")->outcome, outcome) << index;
  }
}

TEST(Ec8Checks, RecordedSuiteSkipsTheStationaryPart) {
  SuiteFacts f = ec8Suite();
  f.stationaryDuration.clear();
  const auto checks = reportdata::ec8Checks(f, ec8Rules());
  EXPECT_EQ(find(checks, "stationary part", "suite")->outcome, Outcome::skipped);
  EXPECT_TRUE(reportdata::allPassed(checks));
}

TEST(Ec8Checks, RefusesMissingParametersAndAT1OutsideTheSpectra) {
  const SuiteFacts f = ec8Suite();
  const std::function<void(reportdata::Ec8Rules&)> bad[] = {
      [](auto& r) { r.t1 = 0.0; },   // --t1 not given
      [](auto& r) { r.agS = 0.0; },  // ag S not given
      [](auto& r) { r.t1 = 0.2; },   // 0.2 T1 = 0.04 s below the grid's 0.05 s
      [](auto& r) { r.t1 = 2.5; },   // 2 T1 = 5 s above its 4 s
  };
  for (const auto& change : bad) {
    reportdata::Ec8Rules r = ec8Rules();
    change(r);
    EXPECT_THROW(reportdata::ec8Checks(f, r), std::invalid_argument);
  }
  SuiteFacts untargeted = f;
  untargeted.target.clear();
  EXPECT_THROW(reportdata::ec8Checks(untargeted, ec8Rules()), std::invalid_argument);
}

// --- ASCE 7-22 --------------------------------------------------------------

// Eleven pairs whose RotD100 spectra lie on the target, 0.1-5 s; range 0.2-3 s.
SuiteFacts asce7Suite() {
  SuiteFacts f;
  setGrid(f, analysis::logSpacedPeriods(0.1, 5.0, 20), 0);
  f.rotd100.assign(11, f.target);
  return f;
}

reportdata::Asce7Rules asce7Rules(bool matched) {
  reportdata::Asce7Rules r;
  r.periodLow = 0.2;
  r.periodHigh = 3.0;
  r.matched = matched;
  return r;
}

TEST(Asce7Checks, PairsAndTheMeanMaximumDirectionSpectrum) {
  const auto allAt = [](double v) {
    return [=](SuiteFacts& f) {
      for (auto& s : f.rotd100) s[10] = v;  // 0.32 s, inside the range
    };
  };
  struct Asce7Case {
    Case c;
    bool matched;
  };
  const Asce7Case cases[] = {
      {{"eleven pairs", [](SuiteFacts&) {}, "number of ground-motion pairs", "suite", Outcome::pass, 11.0},
       false},
      {{"ten pairs", [](SuiteFacts& f) { f.rotd100.pop_back(); }, "number of ground-motion pairs", "suite",
        Outcome::fail, 10.0},
       false},
      {{"scaled on 0.9", allAt(0.9), "mean RotD100", "suite", Outcome::pass, 0.9}, false},
      {{"scaled just under", allAt(0.9 * (1 - kMargin)), "mean RotD100", "suite", Outcome::fail,
        0.9 * (1 - kMargin)},
       false},
  };
  for (const Asce7Case& k : cases) {
    SCOPED_TRACE(k.c.name);
    SuiteFacts f = asce7Suite();
    k.c.change(f);
    expectOnly(reportdata::asce7Checks(f, asce7Rules(k.matched)), k.c);
  }
  // Matched records need 110 % of the target: on the target passes when
  // scaled only.
  SuiteFacts onTarget = asce7Suite();
  EXPECT_EQ(find(reportdata::asce7Checks(onTarget, asce7Rules(true)), "mean RotD100", "suite")->outcome,
            Outcome::fail);
  for (const auto& [v, outcome] : {std::pair{1.1, Outcome::pass}, {1.1 * (1 - kMargin), Outcome::fail}}) {
    SuiteFacts f = asce7Suite();
    for (auto& s : f.rotd100) s.assign(s.size(), v);
    const std::vector<CodeCheck> checks = reportdata::asce7Checks(f, asce7Rules(true));
    const CodeCheck* c = find(checks, "mean RotD100", "suite");
    EXPECT_EQ(c->outcome, outcome) << v;
    EXPECT_EQ(c->clause, "16.2.3.3");
  }
}

TEST(Asce7Checks, RefusesASuiteWithoutPairsOrARange) {
  SuiteFacts single = asce7Suite();
  single.rotd100.clear();
  EXPECT_THROW(reportdata::asce7Checks(single, asce7Rules(false)), std::invalid_argument);
  for (const auto& [lo, hi] : {std::pair{0.0, 0.0}, {1.0, 0.5}, {0.05, 3.0}, {0.2, 6.0}}) {
    reportdata::Asce7Rules r = asce7Rules(false);
    r.periodLow = lo, r.periodHigh = hi;
    EXPECT_THROW(reportdata::asce7Checks(asce7Suite(), r), std::invalid_argument) << lo << ":" << hi;
  }
}

// --- SRP 3.7.1 and ASCE 4-16 ------------------------------------------------

// Two records on the target at 100 points per decade over 0.1-50 Hz,
// dt = 0.01 s (Nyquist 50 Hz), 20 s long with 6 s of strong motion, each
// density at 0.8 of the target's, the components' correlation 0.16.
SuiteFacts nuclearSuite() {
  SuiteFacts f;
  setGrid(f, analysis::logSpacedPeriods(0.02, 10.0, 100), 2);
  f.dt = 0.01;
  f.duration = {20.0, 20.0};
  f.strongDuration = {6.0, 6.0};
  f.psdFrequencies = {0.2, 0.3, 1.0, 10.0, 24.0, 30.0};
  f.targetPsd.assign(f.psdFrequencies.size(), 1.0);
  f.psd.assign(2, std::vector<double>(f.psdFrequencies.size(), 0.8));
  f.correlations = {{1, 2, 0.16}};
  return f;
}

TEST(NuclearChecks, EachRuleAtItsLimitAndJustPast) {
  const char* lowest = "lowest spectrum";
  const char* highest = "highest spectrum";
  const char* adjacent = "most adjacent points";
  const char* density = "lowest band-averaged PSD";
  const auto point = [](size_t i, double v) { return [=](SuiteFacts& f) { f.psa[0][i] = v; }; };
  const auto run = [](size_t n) {
    return [=](SuiteFacts& f) {
      for (size_t i = 0; i < n; ++i) f.psa[1][100 + i] = 0.95;
    };
  };
  const auto grid = [](double first, double last, int perDecade) {
    return [=](SuiteFacts& f) { setGrid(f, analysis::logSpacedPeriods(first, last, perDecade), 2); };
  };
  const Case cases[] = {
      {"on 0.9", point(50, 0.9), lowest, "motion 1", Outcome::pass, 0.9},
      {"just under 0.9", point(50, 0.9 * (1 - kMargin)), lowest, "motion 1", Outcome::fail,
       0.9 * (1 - kMargin)},
      {"on 1.3", point(50, 1.3), highest, "motion 1", Outcome::pass, 1.3},
      {"just over 1.3", point(50, 1.3 * (1 + kMargin)), highest, "motion 1", Outcome::fail,
       1.3 * (1 + kMargin)},
      {"nine below in a row", run(9), adjacent, "motion 2", Outcome::pass, 9.0},
      {"ten below in a row", run(10), adjacent, "motion 2", Outcome::fail, 10.0},
      {"exactly 100 per decade", grid(0.01, 10.0, 100), "spectrum points per decade", "suite", Outcome::pass,
       100.0},
      {"99 per decade", grid(0.02, 10.0, 99), "spectrum points per decade", "suite", Outcome::fail,
       268.0 / std::log10(500.0)},
      {"grid stops at 0.2 Hz", grid(0.02, 5.0, 100), "spectrum points per decade", "suite", Outcome::fail,
       1.0 / std::log10(2.0)},
      {"Nyquist just under 50 Hz", [](SuiteFacts& f) { f.dt = 0.01 * (1 + kMargin); }, "Nyquist frequency",
       "suite", Outcome::fail, 50.0 / (1 + kMargin)},
      {"just under 20 s", [](SuiteFacts& f) { f.duration[1] = 20.0 * (1 - kMargin); }, "total duration",
       "motion 2", Outcome::fail, 20.0 * (1 - kMargin)},
      {"strong motion just under 6 s", [](SuiteFacts& f) { f.strongDuration[0] = 6.0 * (1 - kMargin); },
       "strong-motion duration", "motion 1", Outcome::fail, 6.0 * (1 - kMargin)},
      {"density just under 0.8", [](SuiteFacts& f) { f.psd[1][4] = 0.8 * (1 - kMargin); }, density,
       "motion 2", Outcome::fail, 0.8 * (1 - kMargin)},
      {"density dips outside 0.3-24 Hz", [](SuiteFacts& f) { f.psd[1][0] = f.psd[1][5] = 0.1; }, density,
       "motion 2", Outcome::pass, 0.8},
      {"correlation just over 0.16",
       [](SuiteFacts& f) { f.correlations[0].coefficient = -0.16 * (1 + kMargin); }, "|correlation",
       "motions 1 and 2", Outcome::fail, 0.16 * (1 + kMargin)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SuiteFacts f = nuclearSuite();
    c.change(f);
    expectOnly(reportdata::srpChecks(f, reportdata::srpRules()), c);
  }
}

TEST(NuclearChecks, Asce4DiffersInTheCorrelationLimitOnly) {
  for (const auto& [rho, srp, asce4] : {std::tuple{0.16, Outcome::pass, Outcome::pass},
                                        {0.3, Outcome::fail, Outcome::pass},
                                        {0.3 * (1 + kMargin), Outcome::fail, Outcome::fail}}) {
    SuiteFacts f = nuclearSuite();
    f.correlations[0].coefficient = rho;
    const auto a = reportdata::srpChecks(f, reportdata::srpRules());
    const auto b = reportdata::asce4Checks(f, reportdata::asce4Rules());
    EXPECT_EQ(find(a, "|correlation", "motions 1 and 2")->outcome, srp) << rho;
    EXPECT_EQ(find(b, "|correlation", "motions 1 and 2")->outcome, asce4) << rho;
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i + 1 < a.size(); ++i) EXPECT_EQ(a[i].outcome, b[i].outcome) << a[i].rule;
    EXPECT_EQ(b.front().code, "asce4-16");
  }
}

TEST(NuclearChecks, WithoutDensitiesOrPairsThoseRulesAreSkipped) {
  SuiteFacts f = nuclearSuite();
  f.targetPsd.clear();
  f.psd.clear();
  f.correlations.clear();
  const auto checks = reportdata::srpChecks(f, reportdata::srpRules());
  EXPECT_EQ(find(checks, "lowest band-averaged PSD", "suite")->outcome, Outcome::skipped);
  EXPECT_EQ(find(checks, "|correlation", "suite")->outcome, Outcome::skipped);
  EXPECT_TRUE(reportdata::allPassed(checks));
}

TEST(NuclearChecks, RefusesFactsThatDoNotFit) {
  const std::function<void(SuiteFacts&)> bad[] = {
      [](SuiteFacts& f) { f.target.clear(); },
      [](SuiteFacts& f) { f.dt = 0.0; },
      [](SuiteFacts& f) { f.strongDuration.pop_back(); },
      [](SuiteFacts& f) { f.psd.pop_back(); },
      [](SuiteFacts& f) { f.psa[1].pop_back(); },
  };
  for (const auto& change : bad) {
    SuiteFacts f = nuclearSuite();
    change(f);
    EXPECT_THROW(reportdata::srpChecks(f, reportdata::srpRules()), std::invalid_argument);
  }
}

// The grid the rules name: 100 log-spaced frequencies per decade from 0.1 Hz
// to 50 Hz, or to the Nyquist frequency when lower, both ends on it; periods
// ascending.
TEST(NuclearChecks, TheirGridRunsOverTheBandTheyName) {
  for (const auto& [dt, highHz] : {std::pair{0.01, 50.0}, std::pair{0.005, 50.0}, std::pair{0.0125, 40.0}}) {
    SCOPED_TRACE(dt);
    const std::vector<double> t = reportdata::nuclearGrid(reportdata::srpRules(), dt);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t.front(), 1.0 / highHz);
    EXPECT_EQ(t.back(), 10.0);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
    // The fewest intervals that keep 100 per decade: ceil(100 log10(f_hi / 0.1)).
    EXPECT_EQ(t.size(), static_cast<size_t>(std::ceil(100.0 * std::log10(highHz / 0.1) - 1e-9)) + 1);
    EXPECT_GE(reportdata::pointsPerDecade(t, 0.1, highHz), 100.0);
  }
}

// Given spectra on their own grid, the rules judge those, whatever the
// report's periods: a coarse report grid with no dip passes the ratio rules
// and fails the density of points; the own grid finds the dip between the
// report's periods and has the points.
TEST(NuclearChecks, JudgeTheSpectraOnTheirOwnGridWhenGiven) {
  SuiteFacts f = nuclearSuite();
  setGrid(f, analysis::logSpacedPeriods(0.02, 10.0, 10), 2);
  const auto coarse = reportdata::srpChecks(f, reportdata::srpRules());
  EXPECT_EQ(find(coarse, "spectrum points per decade", "suite")->outcome, Outcome::fail);
  EXPECT_EQ(find(coarse, "lowest spectrum", "motion 2")->outcome, Outcome::pass);

  reportdata::GridSpectra own;
  own.periods = reportdata::nuclearGrid(reportdata::srpRules(), f.dt);
  own.target.assign(own.periods.size(), 1.0);
  own.psa.assign(2, std::vector<double>(own.periods.size(), 1.0));
  // Nine points in a row just below 0.9, then one on it: ten below the target.
  for (size_t i = 0; i < 9; ++i) own.psa[1][121 + i] = 0.9 * (1 - kMargin);
  own.psa[1][130] = 0.95;
  f.nuclearSpectra = own;
  const auto checks = reportdata::srpChecks(f, reportdata::srpRules());
  const CodeCheck* lowest = find(checks, "lowest spectrum", "motion 2");
  ASSERT_NE(lowest, nullptr);
  EXPECT_EQ(lowest->outcome, Outcome::fail);
  EXPECT_DOUBLE_EQ(lowest->value, 0.9 * (1 - kMargin));
  EXPECT_EQ(*lowest->period, own.periods[121]);
  EXPECT_EQ(find(checks, "most adjacent points below", "motion 2")->value, 10.0);
  EXPECT_EQ(find(checks, "most adjacent points below", "motion 2")->outcome, Outcome::fail);
  EXPECT_EQ(find(checks, "spectrum points per decade", "suite")->outcome, Outcome::pass);
  EXPECT_EQ(find(checks, "lowest spectrum", "motion 1")->outcome, Outcome::pass);

  // A grid the target covers only from 0.2 Hz up leaves a gap at the band's
  // low end: the density of points fails with the gap's figure.
  reportdata::GridSpectra part = own;
  const auto from = std::find_if(part.periods.begin(), part.periods.end(), [](double t) { return t > 5.0; });
  const size_t kept = static_cast<size_t>(from - part.periods.begin());
  part.periods.resize(kept);
  part.target.resize(kept);
  for (auto& psa : part.psa) psa.resize(kept);
  f.nuclearSpectra = part;
  const CodeCheck* points =
      find(reportdata::srpChecks(f, reportdata::srpRules()), "spectrum points", "suite");
  EXPECT_EQ(points->outcome, Outcome::fail);
  EXPECT_DOUBLE_EQ(points->value, 1.0 / std::log10(10.0 / part.periods.back()));

  // Spectra on their grid must fit it.
  f.nuclearSpectra = own;
  f.nuclearSpectra->psa[0].pop_back();
  EXPECT_THROW(reportdata::srpChecks(f, reportdata::srpRules()), std::invalid_argument);
}

// --- the generic checks in the same form --------------------------------------

TEST(GenericCodeChecks, CarryTheWorstRatioAndTheLimitItMeets) {
  const std::vector<double> periods = {0.1, 0.2, 0.5};
  reportdata::SuiteSpectra s{periods, {1, 1, 1}, {{1.31, 1, 1}, {0.89, 1, 1.2}}, {1.1, 1, 1.1}};
  const auto checks = reportdata::genericCodeChecks(reportdata::acceptanceChecks(s, {0.1, 0.5}, {}));
  ASSERT_EQ(checks.size(), 3u);
  struct Expect {
    const char* subject;
    double value, limit;
    Outcome outcome;
  };
  const Expect expected[] = {{"suite", 1.0, 0.9, Outcome::pass},
                             {"motion 1", 1.31, 1.3, Outcome::fail},
                             {"motion 2", 0.89, 0.9, Outcome::fail}};
  for (size_t i = 0; i < checks.size(); ++i) {
    EXPECT_EQ(checks[i].code, "generic");
    EXPECT_EQ(checks[i].subject, expected[i].subject);
    EXPECT_EQ(checks[i].value, expected[i].value);
    EXPECT_EQ(checks[i].limit, expected[i].limit);
    EXPECT_EQ(checks[i].outcome, expected[i].outcome);
  }
  EXPECT_FALSE(reportdata::allPassed(checks));
}

}  // namespace
