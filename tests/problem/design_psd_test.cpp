// The RG 1.60 target density of SRP 3.7.1 Appendix A: its power laws at
// chosen frequencies, the scaling with pga squared, and, independently, its
// integral over circular frequency: the mean square of a 1 g record's
// strong-motion part, (0.348 g)^2, a plausible ratio to its peak.
#include "problem/design_psd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

TEST(Rg160TargetPsd, FollowsEachPowerLaw) {
  struct Point {
    double f, s0;
  };
  const Point points[] = {
      {0.3, 4190.0 * std::pow(0.3 / 2.5, 0.2)},  {2.5, 4190.0},
      {5.0, 4190.0 * std::pow(0.5, 1.8)},        {9.0, 418.0},
      {12.0, 418.0 * std::pow(0.75, 3.0)},       {16.0, 74.2},
      {24.0, 74.2 * std::pow(16.0 / 24.0, 8.0)},
  };
  for (const Point& p : points) EXPECT_NEAR(problem::rg160TargetPsd(p.f, 1.0), p.s0, 1e-12 * p.s0) << p.f;
  EXPECT_DOUBLE_EQ(problem::rg160TargetPsd(5.0, 0.3), 0.09 * problem::rg160TargetPsd(5.0, 1.0));
  // The laws meet within the appendix's rounding at the corners.
  for (double corner : {9.0, 16.0}) {
    const double below = problem::rg160TargetPsd(corner * (1.0 - 1e-12), 1.0);
    EXPECT_NEAR(below / problem::rg160TargetPsd(corner, 1.0), 1.0, 3e-3) << corner;
  }
  EXPECT_THROW(problem::rg160TargetPsd(0.0, 1.0), std::invalid_argument);
  EXPECT_THROW(problem::rg160TargetPsd(1.0, 0.0), std::invalid_argument);
}

TEST(Rg160TargetPsd, IntegratesToThePowerOfAOneGRecord) {
  // Closed form of each law's integral over f from 0 to infinity.
  const double perHz = 4190.0 * 2.5 / 1.2 + 4190.0 * 2.5 / 0.8 * (1.0 - std::pow(2.5 / 9.0, 0.8)) +
                       418.0 * 9.0 / 2.0 * (1.0 - std::pow(9.0 / 16.0, 2.0)) + 74.2 * 16.0 / 7.0;
  double sum = 0.0;  // the midpoint rule up to 200 Hz, where the rest is below 1e-8
  constexpr double kStep = 1e-3;
  for (double f = 0.5 * kStep; f < 200.0; f += kStep) sum += problem::rg160TargetPsd(f, 1.0) * kStep;
  EXPECT_NEAR(sum / perHz, 1.0, 1e-4);
  const double rms = std::sqrt(2.0 * std::numbers::pi * perHz) / 981.0;  // g
  EXPECT_NEAR(rms, 0.348, 0.001);
}

}  // namespace
