#include "analysis/match_constraints.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
