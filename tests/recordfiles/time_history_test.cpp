#include "recordfiles/time_history.h"

#include <gtest/gtest.h>

#include <cmath>

#include "recordfiles/input_error.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::ScratchDir;

// faultwave's edge case: amplitude 1, 1 Hz, gamma 2, phase 0, starting at 1 s
// in a 10 s record: 2000 samples at 0.005 s; sample 202 holds the pulse's
// second sample, whose acceleration is 0.0246486 to six digits.
TEST(TimeHistory, ReadsFaultwavesRecord) {
  ScratchDir dir;
  ASSERT_EQ(testsupport::runProgram(FAULTWAVE_EXE, dir, "1 1 2 0\n1 10\n").status, 0);
  const recordfiles::TimeHistory history = recordfiles::readTimeHistory(dir.path() / "RESTH.DAT");
  ASSERT_EQ(history.acceleration.size(), 2000u);
  EXPECT_EQ(history.dt, 0.005);
  EXPECT_EQ(history.acceleration[200], 0.0);
  EXPECT_NEAR(history.acceleration[201], 0.0246486, 5e-8);
  EXPECT_EQ(history.acceleration[601], 0.0);
}

TEST(TimeHistory, ReadsEveryExponentForm) {
  ScratchDir dir;
  dir.write("RESTH.DAT",
            "   0.000000E+00   0.100000-119   0.000000E+00   0.000000E+00\r\n"
            "   0.200000E-01   -.250000+151   0.100000E+01   -.100000E+01\r\n"
            "   0.400000E-01   -.123457E+01   0.000000E+00   0.000000E+00\r\n");
  const recordfiles::TimeHistory history = recordfiles::readTimeHistory(dir.path() / "RESTH.DAT");
  EXPECT_EQ(history.dt, 0.02);
  ASSERT_EQ(history.acceleration.size(), 3u);
  EXPECT_EQ(history.acceleration[0], 1e-120);
  EXPECT_EQ(history.acceleration[1], -2.5e150);
  EXPECT_EQ(history.acceleration[2], -1.23457);
}

TEST(TimeHistory, RefusesWhatIsNotAUsableRecord) {
  const std::string good = "   0.000000E+00   0.100000E+01   0.000000E+00   0.000000E+00\r\n";
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty history", "   \r\n", "0 samples"},
      {"one sample", good, "1 samples"},
      {"three fields", good + "   0.500000E-02   0.100000E+01   0.000000E+00\r\n",
       "RESTH.DAT:2: expected four"},
      {"asterisks", good + "   0.500000E-02   ************   0.000000E+00   0.000000E+00\r\n",
       "RESTH.DAT:2: expected four"},
      {"infinity", good + "   0.500000E-02    Infinity      0.000000E+00   0.000000E+00\r\n",
       "RESTH.DAT:2: expected four"},
      {"time standing still", good + good, "RESTH.DAT:2: the time column does not advance"},
      {"a missing sample",
       good + "   0.500000E-02   0.1E+01   0.0E+00   0.0E+00\r\n" +
           "   0.150000E-01   0.1E+01   0.0E+00   0.0E+00\r\n" +
           "   0.200000E-01   0.1E+01   0.0E+00   0.0E+00\r\n",
       "RESTH.DAT:2: the time is off"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    dir.write("RESTH.DAT", c.bytes);
    try {
      recordfiles::readTimeHistory(dir.path() / "RESTH.DAT");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const recordfiles::InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
  ScratchDir dir;
  EXPECT_THROW(recordfiles::readTimeHistory(dir.path() / "missing"), recordfiles::InputError);
}

TEST(ShortestDecimal, IsTheFewestDigitsWithinTolerance) {
  EXPECT_EQ(recordfiles::shortestDecimalWithin(0.004999999888241291, 1e-9), 0.005);
  EXPECT_EQ(recordfiles::shortestDecimalWithin(0.004999999888241291, 1e-12), 0.004999999888);
  EXPECT_EQ(recordfiles::shortestDecimalWithin(0.1234, 0.0), 0.1234);
}

}  // namespace
