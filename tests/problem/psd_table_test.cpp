// A target density given as a table: its two columns in either order, the
// log-log interpolation between rows (exact for a power law), nothing stated
// outside the table, and every bad table refused with its file and line.
#include "problem/psd_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "recordfiles/input_error.h"

namespace {

problem::PsdTable parse(const std::string& bytes) { return problem::parsePsdTable(bytes, "d.csv"); }

TEST(PsdTable, ReadsEitherColumnOrderWithCommentsAndBlankLines) {
  for (const std::string& bytes :
       {std::string("frequency_hz,psd_cm2_s3\n0.3,40\n24,2\n"),
        std::string(
            "\xEF\xBB\xBF# site density\r\n psd_cm2_s3 , \"frequency_hz\"\r\n40,0.3\r\n\r\n2,24\r\n")}) {
    const problem::PsdTable t = parse(bytes);
    EXPECT_EQ(t.frequencies, (std::vector<double>{0.3, 24.0}));
    EXPECT_EQ(t.psd, (std::vector<double>{40.0, 2.0}));
  }
}

// A power law S = 12 / f is a straight line in log-log: interpolation gives
// it exactly between the rows, the rows' own values at them, and NaN
// outside, where the table states nothing.
TEST(PsdTable, InterpolatesLogLogInsideAndStatesNothingOutside) {
  const problem::PsdTable t = parse("frequency_hz,psd_cm2_s3\n0.3,40\n3,4\n24,0.5\n");
  for (double f : {0.3, 0.31, 1.0, 2.999, 3.0, 10.0, 23.99, 24.0})
    EXPECT_NEAR(problem::psdAt(t, f), 12.0 / f, 1e-12 * 12.0 / f) << f;
  EXPECT_EQ(problem::psdAt(t, 3.0), 4.0);
  for (double f : {0.2999999, 24.000001, 50.0}) EXPECT_TRUE(std::isnan(problem::psdAt(t, f))) << f;
}

TEST(PsdTable, SaysWhetherItCoversABand) {
  const problem::PsdTable t = parse("frequency_hz,psd_cm2_s3\n\n0.3,40\n3,4\n24,0.5\n");
  EXPECT_NO_THROW(problem::requirePsdCoverage(t, 0.3, 24.0));
  const struct {
    double low, high;
    const char* message;
  } cases[] = {
      {0.2999, 24.0, "d.csv:3: the density runs from 0.3 to 24 Hz and does not cover 0.2999 to 24 Hz"},
      {0.3, 24.0001, "d.csv:5: the density runs from 0.3 to 24 Hz and does not cover 0.3 to 24.0001 Hz"},
  };
  for (const auto& c : cases) {
    try {
      problem::requirePsdCoverage(t, c.low, c.high);
      ADD_FAILURE() << c.message;
    } catch (const recordfiles::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(PsdTable, RefusesWhatIsNotOneDensity) {
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"", "d.csv: no header line"},
      {"frequency_hz,psd\n0.3,1\n24,1\n", "d.csv:1: unknown column \"psd\""},
      {"frequency_hz,psd_cm2_s3,psd_cm2_s3\n", "d.csv:1: two psd_cm2_s3 columns"},
      {"frequency_hz\n0.3\n24\n", "d.csv:1: no psd_cm2_s3 column"},
      {"psd_cm2_s3\n1\n", "d.csv:1: no frequency_hz column"},
      {"frequency_hz,psd_cm2_s3\n0.3,1\n24\n", "d.csv:3: expected 2 cells like the header, found 1"},
      {"frequency_hz,psd_cm2_s3\n0.3,1\n0.3,2\n", "d.csv:3: frequency 0.3 Hz does not increase on the 0.3"},
      {"frequency_hz,psd_cm2_s3\n0.3,1\n4444444444444443,4e19\n4444444444444444,4e6\n",
       "d.csv:4: frequency 4444444444444444 Hz does not increase on the 4444444444444443 Hz before it, by "
       "more"},
      {"frequency_hz,psd_cm2_s3\n1,1\n0.5,2\n", "d.csv:3: frequency 0.5 Hz does not increase"},
      {"frequency_hz,psd_cm2_s3\n0,1\n1,2\n", "d.csv:2: frequency_hz must be positive, found 0"},
      {"frequency_hz,psd_cm2_s3\n0.3,1\n1,0\n", "d.csv:3: psd_cm2_s3 must be positive, found 0"},
      {"frequency_hz,psd_cm2_s3\n0.3,-1\n1,2\n", "d.csv:2: psd_cm2_s3 must be positive, found -1"},
      {"frequency_hz,psd_cm2_s3\n0.3,nan\n1,2\n", "d.csv:2: psd_cm2_s3 \"nan\" is not a finite number"},
      {"frequency_hz,psd_cm2_s3\ninf,1\n", "d.csv:2: frequency_hz \"inf\" is not a finite number"},
      {"frequency_hz,psd_cm2_s3\n0.3,1e999\n", "d.csv:2: psd_cm2_s3 \"1e999\" is not a finite number"},
      {"frequency_hz,psd_cm2_s3\n0.3,1\n", "d.csv: 1 frequency; a target density needs at least two"},
      {"frequency_hz,psd_cm2_s3\n# none\n", "d.csv: 0 frequencies; a target density needs at least two"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.bytes);
      ADD_FAILURE() << "accepted: " << c.bytes;
    } catch (const recordfiles::InputError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

}  // namespace
