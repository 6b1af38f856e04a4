#include "faultwave/time_history.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "faultwave/pulse_samples.h"
#include "runtime/run_end.h"
#include "tests/support/in_process.h"

namespace faultwave {
namespace {

constexpr double kDt = 0.004999999888241291;

struct Placed {
  std::unique_ptr<PulseHistory> pulse = std::make_unique<PulseHistory>();
  std::unique_ptr<PulseHistory> history = std::make_unique<PulseHistory>();
};

// A unit pulse of frequency 1 Hz placed at tstart into a record of ttotal.
void place(Placed& p, double gamma, double tstart, double ttotal) {
  PulseParameters params;
  params.amp = 1.0;
  params.fp = 1.0;
  params.gamma = gamma;
  params.tstart = tstart;
  params.ttotal = ttotal;
  const PulseShape shape = derivePulseShape(params);
  samplePulse(params, shape, *p.pulse);
  placePulse(params, shape.td, *p.pulse, *p.history);
}

struct WindowCase {
  std::string name;
  double gamma, tstart;
  int firstIn, lastIn;  // time-history samples that carry the pulse
  int firstJ;           // pulse sample copied into firstIn
};
// Named by its case, not dumped byte by byte.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class PulseWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PulseWindow, CopiesThePulseIntoItsWindowOnly) {
  const WindowCase& c = GetParam();
  Placed p;
  place(p, c.gamma, c.tstart, 10.0);
  const PulseHistory& h = *p.history;
  ASSERT_EQ(h.count, 2000);
  for (int i = 1; i <= h.count; ++i) {
    ASSERT_EQ(h.time(i), (i - 1) * kDt) << i;
    const bool inside = i >= c.firstIn && i <= c.lastIn;
    const int j = i - c.firstIn + c.firstJ;
    ASSERT_EQ(h.acc(i), inside ? p.pulse->acc(j) : 0.0) << i;
    ASSERT_EQ(h.vel(i), inside ? p.pulse->vel(j) : 0.0) << i;
    ASSERT_EQ(h.disp(i), inside ? p.pulse->disp(j) : 0.0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, PulseWindow,
                         ::testing::Values(
                             // dt below 0.005 puts tstart/dt just above 200: pulse sample 1 is skipped.
                             WindowCase{"StartAtOneSecond", 2.0, 1.0, 202, 601, 2},
                             WindowCase{"StartAtZero", 2.0, 0.0, 1, 401, 1},
                             WindowCase{"NegativeStart", 2.0, -0.012, 1, 398, 3},
                             // The window reaches one sample past the pulse, which copies zeros.
                             WindowCase{"WindowPastThePulse", 2.004, 1.004, 202, 602, 2}),
                         [](const auto& test) { return test.param.name; });

TEST(PulseWindow, LastSampleOfALongerWindowIsZero) {
  Placed p;
  place(p, 2.004, 1.004, 10.0);
  ASSERT_EQ(p.pulse->count, 401);
  EXPECT_NE(p.history->disp(601), 0.0);
  EXPECT_EQ(p.history->disp(602), 0.0);
}

TEST(PulseWindow, NegativeDurationLeavesAllZeros) {
  Placed p;
  PulseParameters params;
  params.amp = 1.0;
  params.fp = -1.0;
  params.gamma = 2.0;
  params.ttotal = 1.0;
  const PulseShape shape = derivePulseShape(params);
  samplePulse(params, shape, *p.pulse);
  ASSERT_EQ(p.pulse->count, 0);
  placePulse(params, shape.td, *p.pulse, *p.history);
  ASSERT_EQ(p.history->count, 200);
  for (int i = 1; i <= 200; ++i) {
    ASSERT_EQ(p.history->time(i), (i - 1) * kDt);
    ASSERT_EQ(p.history->acc(i), 0.0);
    ASSERT_EQ(p.history->vel(i), 0.0);
    ASSERT_EQ(p.history->disp(i), 0.0);
  }
}

struct LengthCase {
  std::string name;
  double ttotal;
  int32_t ntotal;
};
// Named by its case, not dumped byte by byte.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class HistoryLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(HistoryLength, IsTheTruncatedSampleCount) {
  Placed p;
  place(p, 2.0, 0.0, GetParam().ttotal);
  EXPECT_EQ(p.history->count, GetParam().ntotal);
  // Only samples within the count are ever written.
  const int written = GetParam().ntotal > 0 ? GetParam().ntotal : 0;
  if (written < kMaxHistorySamples) {
    EXPECT_EQ(p.history->time(written + 1), 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, HistoryLength,
                         ::testing::Values(LengthCase{"TenSeconds", 10.0, 2000},
                                           LengthCase{"BelowOneInterval", 0.004, 0},
                                           LengthCase{"Negative", -1.0, -200},
                                           LengthCase{"FullCapacity", 150.0, 30000},
                                           LengthCase{"BeyondInt32", 1.0e12, INT32_MIN}),
                         [](const auto& test) { return test.param.name; });

TEST(HistoryLength, BeyondCapacityEndsTheRun) {
  Placed p;
  const auto end = testsupport::runInProcess([&] { place(p, 2.0, 0.0, 150.01); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, testsupport::severeStatus(161));
  EXPECT_EQ(end.firstStderrLine(), "forrtl: severe (161): Program Exception - array bounds exceeded");
  // Everything up to the capacity was filled before the failure.
  EXPECT_EQ(p.history->time(30000), 29999 * kDt);
}

}  // namespace
}  // namespace faultwave
