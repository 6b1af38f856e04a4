// Where a record's spectra at two dampings stand in a ratio its targets'
// ratio does not allow within the tolerance.
#include "gmtool/refine_dampings.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using analysis::MatchPoint;

struct Case {
  const char* what;
  std::vector<MatchPoint> points;
  std::vector<double> sd;
  size_t periods;
  double first, last;
};

// Targets of 1 unless said; sd is then the ratio to the target. At 5 % two
// ratios may stand at most 1.05 / 0.95 = 1.10526 apart.
TEST(RefineDampings, PeriodsWhereNoScalingMeetsBothDampings) {
  const std::vector<Case> cases = {
      {"within at both", {{0.1, 0.02, 1.0}, {0.1, 0.1, 1.0}}, {1.04, 0.96}, 0, 0.0, 0.0},
      {"each outside, their ratio allowed", {{0.1, 0.02, 1.0}, {0.1, 0.1, 1.0}}, {1.2, 1.15}, 0, 0.0, 0.0},
      {"ratio beyond", {{0.1, 0.02, 1.0}, {0.1, 0.1, 1.0}}, {1.06, 0.95}, 1, 0.1, 0.1},
      {"the targets' ratio counts, not the spectra's",
       {{0.1, 0.02, 2.0}, {0.1, 0.1, 1.0}},
       {2.0, 2.0},
       1,
       0.1,
       0.1},
      {"one damping alone has no pair", {{0.1, 0.05, 1.0}, {0.2, 0.05, 1.0}}, {1.5, 0.5}, 0, 0.0, 0.0},
      {"three dampings, only the outer two apart",
       {{0.1, 0.02, 1.0}, {0.1, 0.05, 1.0}, {0.1, 0.1, 1.0}},
       {1.07, 1.0, 0.94},
       1,
       0.1,
       0.1},
      {"shortest and longest of several, in any order of the points",
       {{0.3, 0.02, 1.0},
        {0.05, 0.02, 1.0},
        {0.1, 0.02, 1.0},
        {0.3, 0.1, 1.0},
        {0.05, 0.1, 1.0},
        {0.1, 0.1, 1.0}},
       {1.3, 1.3, 1.0, 1.0, 1.0, 1.0},
       2,
       0.05,
       0.3},
  };
  for (const Case& c : cases) {
    const gmtool::DampingConflict got = gmtool::dampingConflict(c.points, c.sd, 0.05);
    EXPECT_EQ(got.periods, c.periods) << c.what;
    EXPECT_EQ(got.firstPeriod, c.first) << c.what;
    EXPECT_EQ(got.lastPeriod, c.last) << c.what;
  }
}

// Where every record is at odds the targets are the likelier cause.
TEST(RefineDampings, PeriodsAtOddsForEveryRecord) {
  const auto at = [](std::vector<double> periods) { return gmtool::DampingConflict{std::move(periods)}; };
  const std::vector<gmtool::DampingConflict> set = {at({0.04, 0.05, 0.3}), at({0.04, 0.05, 1.0}),
                                                    at({0.03, 0.04, 0.05})};
  const gmtool::DampingConflict common = gmtool::commonConflict(set);
  EXPECT_EQ(common.at, (std::vector<double>{0.04, 0.05}));
  EXPECT_EQ(common.periods, 2u);
  EXPECT_EQ(common.firstPeriod, 0.04);
  EXPECT_EQ(common.lastPeriod, 0.05);
  const std::vector<gmtool::DampingConflict> oneClean = {at({0.04}), at({})};
  EXPECT_EQ(gmtool::commonConflict(oneClean).periods, 0u);
  EXPECT_EQ(gmtool::commonConflict(oneClean).firstPeriod, 0.0);
}

}  // namespace
