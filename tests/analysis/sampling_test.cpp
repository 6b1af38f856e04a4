#include "analysis/sampling.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// What a record of so many samples leaves out of its duration: nothing within
// the duration's rounding, the part past the last whole step otherwise, and a
// count groundsim's integer range turned into the most negative int reads
// without overflow (the sanitized fuzzer found one less than it overflowing).
TEST(Sampling, TheDurationCutByTheLastWholeStep) {
  struct Case {
    double duration, dt;
    int samples;
    double cut;
  };
  const Case cases[] = {
      {20.0, 0.01, 2001, 0.0},
      {20.0000000001, 0.01, 2001, 0.0},
      {20.005, 0.01, 2001, 20.005 - 2000.0 * 0.01},
      {1.5e27, 0.01, INT_MIN, 1.5e27 - (static_cast<double>(INT_MIN) - 1.0) * 0.01},
  };
  for (const Case& c : cases)
    EXPECT_EQ(analysis::durationCut(c.duration, c.dt, c.samples), c.cut) << c.duration << " " << c.samples;
  EXPECT_EQ(analysis::lastSampleTime(0.01, INT_MIN), (static_cast<double>(INT_MIN) - 1.0) * 0.01);
}

}  // namespace
