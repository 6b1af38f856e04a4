// "LO:HI" on the command line: two finite decimal numbers around one colon.
#include "gmtool/range_option.h"

#include <gtest/gtest.h>

#include "gmtool/command.h"

namespace {

TEST(RangeOption, TwoNumbersAroundOneColon) {
  const struct {
    const char* text;
    double lo, hi;
  } accepted[] = {
      {"0.05:3", 0.05, 3.0},   {"-10:30", -10.0, 30.0}, {"2:1", 2.0, 1.0},
      {"1e-2:4E0", 0.01, 4.0}, {"0:0", 0, 0},
  };
  for (const auto& c : accepted) {
    const gmtool::Range r = gmtool::parseRange(c.text, "--band");
    EXPECT_EQ(r.lo, c.lo) << c.text;
    EXPECT_EQ(r.hi, c.hi) << c.text;
  }
}

TEST(RangeOption, AnythingElseNamesTheOptionAndTheText) {
  for (const char* text : {"", ":", "0.05", "0.05:", ":3", "a:1", "1:b", "1:2:3", " 1:2", "1 :2", "1:2 ",
                           "+1:2", "inf:1", "1:nan", "1e400:1", "0x1:2"}) {
    try {
      gmtool::parseRange(text, "--band");
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const gmtool::CommandError& error) {
      EXPECT_EQ(error.what(), "--band: \"" + std::string(text) + "\" is not LO:HI");
      EXPECT_EQ(error.status, gmtool::kUsageError);
    }
  }
}

}  // namespace
