#include "analysis/match_constraints.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using analysis::MatchPoint;
using analysis::matching::Peaks;
using analysis::matching::SolvedPoints;

// Peaks at the given shares of each check's target.
Peaks peaksAt(const std::vector<MatchPoint>& checks, const std::vector<double>& shares) {
  Peaks p;
  for (size_t i = 0; i < checks.size(); ++i) p.at.push_back({shares[i] * checks[i].target, 1.0, 1, 0});
  return p;
}

std::vector<double> periodsOf(std::span<const MatchPoint> points) {
  std::vector<double> t;
  for (const MatchPoint& p : points) t.push_back(p.period);
  return t;
}

// Rounds of a checked match: a check joins the first time it fails and never
// again, however often it fails after; a check on a given point's oscillator
// joins like any other.
TEST(SolvedPoints, EachFailingCheckJoinsOnce) {
  const std::vector<MatchPoint> points = {{0.2, 0.05, 10.0}, {0.8, 0.05, 20.0}};
  const std::vector<MatchPoint> checks = {
      {0.2, 0.05, 10.0}, {0.3, 0.05, 12.0}, {0.4, 0.05, 14.0}, {0.4, 0.02, 18.0}, {0.6, 0.05, 16.0}};
  SolvedPoints solved(points);
  struct Round {
    std::vector<double> shares;
    size_t joined;
    std::vector<double> periods;
  };
  const Round rounds[] = {
      {{1.0, 0.90, 1.02, 1.00, 1.10}, 2, {0.2, 0.8, 0.3, 0.6}},
      {{1.0, 0.93, 0.90, 1.00, 1.07}, 1, {0.2, 0.8, 0.3, 0.6, 0.4}},
      {{1.0, 0.92, 0.91, 0.94, 1.06}, 1, {0.2, 0.8, 0.3, 0.6, 0.4, 0.4}},
      {{0.9, 0.92, 0.91, 0.94, 1.06}, 1, {0.2, 0.8, 0.3, 0.6, 0.4, 0.4, 0.2}},
      {{0.9, 0.92, 0.91, 0.94, 1.06}, 0, {0.2, 0.8, 0.3, 0.6, 0.4, 0.4, 0.2}},
  };
  int n = 0;
  for (const Round& r : rounds) {
    ++n;
    EXPECT_EQ(solved.joinFailing(checks, peaksAt(checks, r.shares), 0.05), r.joined) << "round " << n;
    EXPECT_EQ(periodsOf(solved.points()), r.periods) << "round " << n;
  }
  // The 0.4 s checks of two dampings are two oscillators.
  EXPECT_EQ(solved.points()[5].damping, 0.02);
}

}  // namespace
