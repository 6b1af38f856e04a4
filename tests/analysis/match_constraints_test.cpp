#include "analysis/match_constraints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/oscillator.h"
#include "analysis/peak_sensitivity.h"
#include "tests/analysis/long_harmonic.h"

namespace {

using analysis::MatchPoint;
using analysis::matching::SolvedPoints;

std::vector<double> periodsOf(std::span<const MatchPoint> points) {
  std::vector<double> t;
  for (const MatchPoint& p : points) t.push_back(p.period);
  return t;
}

// Rounds of a checked match: a point found outside the tolerance joins the
// first time and never again, however often it is found after; one on a
// given point's oscillator joins like any other, one of another damping is
// another oscillator.
TEST(SolvedPoints, EachOscillatorFoundJoinsOnce) {
  const std::vector<MatchPoint> points = {{0.2, 0.05, 10.0}, {0.8, 0.05, 20.0}};
  const MatchPoint at02{0.2, 0.05, 10.0}, at03{0.3, 0.05, 12.0}, at04{0.4, 0.05, 14.0},
      at04low{0.4, 0.02, 18.0}, at06{0.6, 0.05, 16.0};
  SolvedPoints solved(points);
  struct Round {
    std::vector<MatchPoint> found;
    size_t joined;
    std::vector<double> periods;
  };
  const Round rounds[] = {
      {{at03, at06}, 2, {0.2, 0.8, 0.3, 0.6}},
      {{at03, at04}, 1, {0.2, 0.8, 0.3, 0.6, 0.4}},
      {{at03, at04, at04low, at06}, 1, {0.2, 0.8, 0.3, 0.6, 0.4, 0.4}},
      {{at02, at03, at04}, 1, {0.2, 0.8, 0.3, 0.6, 0.4, 0.4, 0.2}},
      {{at02, at03, at04, at04low, at06}, 0, {0.2, 0.8, 0.3, 0.6, 0.4, 0.4, 0.2}},
  };
  int n = 0;
  for (const Round& r : rounds) {
    ++n;
    EXPECT_EQ(solved.join(r.found), r.joined) << "round " << n;
    EXPECT_EQ(periodsOf(solved.points()), r.periods) << "round " << n;
  }
  EXPECT_EQ(solved.points()[5].damping, 0.02);
}

// A step's row and wavelet for a peak sit at the end of the sub-step
// nearest the exact crest, where the response is within 1.2 % of it; the
// misfit it closes is the exact peak's. The crests of most periods lie
// between sub-steps; the record ends on a ramp at its largest, so the
// longest period's lies in the free vibration after it.
TEST(Constraints, RowsAtTheNearestSubStepEndMisfitOfTheExactPeak) {
  constexpr double dt = 0.01;
  std::vector<double> acc(301);
  for (size_t i = 0; i < acc.size(); ++i) {
    const double t = static_cast<double>(i) * dt;
    acc[i] =
        100.0 * std::sin(2.0 * std::numbers::pi * 1.7 * t) * std::sin(std::numbers::pi * t / 3.0) + 30.0 * t;
  }
  std::vector<MatchPoint> points;
  for (double period : {0.033, 0.07, 0.13, 0.29, 0.61, 1.3, 2.7, 6.0}) points.push_back({period, 0.05, 1.0});
  const analysis::matching::Peaks peaks = analysis::matching::findPeaks(acc, dt, points);
  const auto cs = analysis::matching::constraintsOf(acc, dt, points, peaks,
                                                    {0.05, 0.0, analysis::matching::kPgaMargin, false});
  ASSERT_GE(cs.size(), points.size());
  int between = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE("period " + std::to_string(points[i].period));
    const double h = dt / analysis::subStepsPerSample(dt, points[i].period);
    const double end = static_cast<double>(acc.size() - 1) * dt;
    const double u = (cs[i].time <= end ? cs[i].time : cs[i].time - end) / h;
    EXPECT_NEAR(u, std::round(u), 1e-9) << "a sub-step's end";
    EXPECT_LE(std::fabs(cs[i].time - peaks.at[i].time), 0.5 * h * (1.0 + 1e-9));
    EXPECT_EQ(cs[i].sd, peaks.at[i].sd);
    EXPECT_EQ(cs[i].sign, peaks.at[i].sign);
    const double x = analysis::responseAtPeak(
        analysis::peakSensitivity(acc.size(), dt, points[i].period, 0.05, cs[i].time), 0, acc);
    EXPECT_LE(std::fabs(x), peaks.at[i].sd * (1.0 + 1e-12));
    EXPECT_GE(std::fabs(x), peaks.at[i].sd * std::cos(std::numbers::pi / 20.0));
    EXPECT_EQ(x < 0.0 ? -1 : 1, peaks.at[i].sign);
    if (cs[i].time != peaks.at[i].time) ++between;
  }
  EXPECT_GE(between, 4) << "crests between sub-steps";
  EXPECT_GT(peaks.at.back().time, static_cast<double>(acc.size() - 1) * dt) << "a crest after the record";
}

// The ground peaks are held within the margin asked for: a record whose
// largest sample lies 5 % above or below the pga gets a row for it at the
// default 3 % and none at 9 %.
TEST(GroundPeaks, HeldWithinTheMarginAskedFor) {
  const std::vector<MatchPoint> points{{0.05, 0.1, 1.0}, {1.0, 0.1, 1.0}};
  struct Case {
    double largest, margin;
    size_t rows;
  };
  for (const Case& c :
       {Case{1.05, analysis::matching::kPgaMargin, 1}, Case{0.95, analysis::matching::kPgaMargin, 1},
        Case{1.05, 0.09, 0}, Case{0.95, 0.09, 0}}) {
    std::vector<double> acc(101, 0.0);
    acc[40] = 0.5, acc[50] = -c.largest, acc[60] = 0.7;
    std::vector<analysis::matching::Constraint> cs;
    analysis::matching::addGroundPeaks(cs, acc, 0.01, points, 1.0, c.margin);
    SCOPED_TRACE("largest " + std::to_string(c.largest) + ", margin " + std::to_string(c.margin));
    ASSERT_EQ(cs.size(), c.rows);
    for (const auto& g : cs) {
      EXPECT_TRUE(g.ground);
      EXPECT_DOUBLE_EQ(g.time, 0.5);
      EXPECT_EQ(g.sign, -1);
    }
  }
}

// A 10 %-damped oscillator of 0.6 s under a long steady 1 s harmonic has a
// peak every half cycle near its largest: a point above its target gets a
// row for each competing peak asked for that lies above the target by more
// than half the tolerance, each at its own time, and none for a point below.
TEST(Constraints, RowsForAsManyCompetingPeaksAsAsked) {
  constexpr double dt = 0.01;
  const std::vector<double> acc = harmonictest::longHarmonic(dt);
  const double sd = analysis::peakResponse(acc, dt, 0.6, 0.1).sd;
  struct Case {
    double target;
    size_t competing, rows;
  };
  const Case cases[] = {{0.9 * sd, 1, 2}, {0.9 * sd, 4, 5}, {0.9 * sd, 0, 1}, {1.1 * sd, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.target / sd) + ", competing " + std::to_string(c.competing));
    const std::vector<MatchPoint> points{{0.6, 0.1, c.target}};
    const analysis::matching::Peaks peaks = analysis::matching::findPeaks(acc, dt, points);
    const auto cs = analysis::matching::constraintsOf(
        acc, dt, points, peaks, {0.05, 0.0, analysis::matching::kPgaMargin, false, c.competing});
    ASSERT_EQ(cs.size(), c.rows);
    for (size_t k = 1; k < cs.size(); ++k) {
      EXPECT_GT(cs[k].sd, c.target * 1.025) << k;
      EXPECT_GT(std::fabs(cs[k].time - cs[0].time), 0.15) << k;
      for (size_t j = 1; j < k; ++j) EXPECT_NE(cs[k].time, cs[j].time) << k << " " << j;
    }
  }
}

}  // namespace
