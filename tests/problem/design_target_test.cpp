#include "problem/design_target.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(DesignPeriods, CoverTheGridWithMarginAndHoldEveryCorner) {
  const double corners[] = {0.2, 0.6, 2.0};
  const std::vector<double> t = problem::designPeriods(0.04, 4.0, corners, 1010);
  ASSERT_GE(t.size(), 80u);  // 40 a decade over about two decades
  EXPECT_DOUBLE_EQ(t.front(), 0.04 / 1.1);
  EXPECT_DOUBLE_EQ(t.back(), 4.0 * 1.1);
  EXPECT_TRUE(std::adjacent_find(t.begin(), t.end(), std::greater_equal<>()) == t.end()) << "not ascending";
  for (double c : corners) EXPECT_NE(std::find(t.begin(), t.end(), c), t.end()) << c;
}

TEST(DesignPeriods, StayWithinTheCapacityForAVeryWideGrid) {
  const double corners[] = {0.1, 0.5, 2.0};
  const std::vector<double> t = problem::designPeriods(1e-6, 1e6, corners, 1010);
  EXPECT_LE(t.size(), 1010u);
  EXPECT_LT(t.front(), 1e-6);
  EXPECT_GT(t.back(), 1e6);
}

}  // namespace
