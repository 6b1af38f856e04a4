// The design spectra against values worked by hand from the codes' equations
// and tables.
#include "problem/design_spectra.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using problem::Ec8Ground;

// Rows of EN 1998-1:2004 Table 3.2 and Table 3.3.
TEST(Ec8Corners, AreTheTablesRows) {
  struct Row {
    int type;
    Ec8Ground ground;
    double soil, tb, tc, td;
  };
  const Row rows[] = {
      {1, Ec8Ground::A, 1.0, 0.15, 0.4, 2.0},   {1, Ec8Ground::B, 1.2, 0.15, 0.5, 2.0},
      {1, Ec8Ground::C, 1.15, 0.2, 0.6, 2.0},   {1, Ec8Ground::D, 1.35, 0.2, 0.8, 2.0},
      {1, Ec8Ground::E, 1.4, 0.15, 0.5, 2.0},   {2, Ec8Ground::A, 1.0, 0.05, 0.25, 1.2},
      {2, Ec8Ground::B, 1.35, 0.05, 0.25, 1.2}, {2, Ec8Ground::C, 1.5, 0.1, 0.25, 1.2},
      {2, Ec8Ground::D, 1.8, 0.1, 0.3, 1.2},    {2, Ec8Ground::E, 1.6, 0.05, 0.25, 1.2},
  };
  for (const Row& r : rows) {
    const problem::Ec8Corners c = problem::ec8Corners(r.type, r.ground);
    SCOPED_TRACE(::testing::Message() << "type " << r.type << " ground " << static_cast<int>(r.ground));
    EXPECT_EQ(c.soil, r.soil);
    EXPECT_EQ(c.tb, r.tb);
    EXPECT_EQ(c.tc, r.tc);
    EXPECT_EQ(c.td, r.td);
  }
}

TEST(Ec8DampingCorrection, IsOneAtFivePercentAndNeverBelowTheFloor) {
  EXPECT_DOUBLE_EQ(problem::ec8DampingCorrection(5.0), 1.0);
  EXPECT_DOUBLE_EQ(problem::ec8DampingCorrection(10.0), std::sqrt(10.0 / 15.0));
  EXPECT_DOUBLE_EQ(problem::ec8DampingCorrection(2.0), std::sqrt(10.0 / 7.0));
  EXPECT_DOUBLE_EQ(problem::ec8DampingCorrection(30.0), 0.55);  // sqrt(10/35) = 0.5345
}

// Type 1, ground C, ag 0.25 g, 5 %: ag S = 0.2875, plateau 2.5 ag S = 0.71875.
TEST(Ec8Acceleration, FollowsEachBranchBetweenTheCorners) {
  const problem::Ec8Spectrum s{1, Ec8Ground::C, 0.25, 1.0};
  struct Point {
    double period, se;
  };
  const Point points[] = {
      {0.0, 0.2875},                      // eq. (3.2) at T = 0: ag S
      {0.1, 0.2875 * (1.0 + 0.5 * 1.5)},  // halfway up the rise
      {0.2, 0.71875},                     // TB
      {0.4, 0.71875},
      {0.6, 0.71875},                     // TC
      {1.2, 0.71875 * 0.5},               // eq. (3.4): TC / T
      {2.0, 0.71875 * 0.3},               // TD
      {4.0, 0.71875 * 0.6 * 2.0 / 16.0},  // eq. (3.5): TC TD / T^2
  };
  for (const Point& p : points) EXPECT_NEAR(problem::ec8Acceleration(s, p.period), p.se, 1e-15) << p.period;
}

TEST(Ec8Acceleration, ScalesThePlateauByEta) {
  const double eta = problem::ec8DampingCorrection(10.0);
  const problem::Ec8Spectrum s{2, Ec8Ground::D, 0.1, eta};
  EXPECT_NEAR(problem::ec8Acceleration(s, 0.0), 0.18, 1e-15);  // ag S, independent of eta
  EXPECT_NEAR(problem::ec8Acceleration(s, 0.2), 0.18 * 2.5 * eta, 1e-15);
  EXPECT_NEAR(problem::ec8Acceleration(s, 1.2), 0.18 * 2.5 * eta * 0.25, 1e-15);
}

// SDS 1.0 g, SD1 0.6 g, TL 8 s: T0 = 0.12 s, TS = 0.6 s.
TEST(Asce7Acceleration, FollowsEachBranchBetweenTheCorners) {
  const problem::Asce7Spectrum s{1.0, 0.6, 8.0};
  struct Point {
    double period, sa;
  };
  const Point points[] = {
      {0.0, 0.4}, {0.06, 0.7}, {0.12, 1.0}, {0.6, 1.0}, {1.2, 0.5}, {8.0, 0.075}, {16.0, 0.6 * 8.0 / 256.0},
  };
  for (const Point& p : points) EXPECT_NEAR(problem::asce7Acceleration(s, p.period), p.sa, 1e-15) << p.period;
  const std::vector<double> corners = problem::asce7CornerPeriods(s);
  ASSERT_EQ(corners.size(), 3u);
  EXPECT_NEAR(corners[0], 0.12, 1e-15);
  EXPECT_NEAR(corners[1], 0.6, 1e-15);
  EXPECT_EQ(corners[2], 8.0);
}

}  // namespace
