#include "faultwave/pulse_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/run_end.h"
#include "tests/support/in_process.h"

namespace faultwave {
namespace {

constexpr double kDt = 0.004999999888241291;
// Time of the last sample the capacity allows to be tested against the duration.
constexpr double kLastTestedTime = 29999.0 * kDt;

struct Sampled {
  PulseParameters params;
  PulseShape shape;
  std::unique_ptr<PulseHistory> pulse = std::make_unique<PulseHistory>();
};

Sampled sample(double amp, double fp, double gamma, double nu) {
  Sampled s;
  s.params.amp = amp;
  s.params.fp = fp;
  s.params.gamma = gamma;
  s.params.nu = nu;
  s.shape = derivePulseShape(s.params);
  samplePulse(s.params, s.shape, *s.pulse);
  return s;
}

TEST(PulseSamples, UnitPulseHasWorkedValues) {
  const Sampled s = sample(1.0, 1.0, 2.0, 0.0);
  EXPECT_EQ(s.shape.td, 2.0);
  ASSERT_EQ(s.pulse->count, 401);
  EXPECT_EQ(s.pulse->time(401), 1.9999999552965164);
  // The first sample past the pulse has its time stored and nothing else.
  EXPECT_EQ(s.pulse->time(402), 2.0049999551847577);
  EXPECT_EQ(s.pulse->vel(402), 0.0);

  EXPECT_EQ(s.pulse->time(2), kDt);
  // The worked digits are cut after the last one shown; allow one unit of it.
  EXPECT_NEAR(s.pulse->acc(2), 0.024648648843, 1e-12);
  EXPECT_NEAR(s.pulse->vel(2), 0.0000616533229, 1e-13);
  EXPECT_NEAR(s.pulse->disp(2), 0.000000102774955, 1e-15);

  // sin 0 and 1 - cos 0 vanish exactly at the start.
  EXPECT_EQ(s.pulse->acc(1), 0.0);
  EXPECT_EQ(s.pulse->vel(1), 0.0);
}

// The velocity in its closed form around the middle of the pulse:
// (amp/2)(1 + cos(2 pi fp tau / gamma)) cos(2 pi fp tau + nu), tau = t - td/2.
TEST(PulseSamples, VelocityFollowsCentredClosedForm) {
  const double amp = 100.0, fp = 0.5, gamma = 2.5, nuDegrees = 90.0;
  const Sampled s = sample(amp, fp, gamma, nuDegrees);
  ASSERT_EQ(s.pulse->count, 1001);  // td = 5 s
  const double pi = std::numbers::pi;
  const double nu = nuDegrees * pi / 180.0;
  for (int i = 1; i <= s.pulse->count; ++i) {
    const double tau = s.pulse->time(i) - 5.0 / 2.0;
    const double expected =
        amp / 2.0 * (1.0 + std::cos(2.0 * pi * fp * tau / gamma)) * std::cos(2.0 * pi * fp * tau + nu);
    ASSERT_NEAR(s.pulse->vel(i), expected, 1e-4) << "sample " << i;
  }
}

struct CountCase {
  std::string name;
  double fp, gamma;
  int32_t npulse;
};
// Named by its case, not dumped byte by byte.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class PulseCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PulseCount, SamplesUpToTheDurationInclusive) {
  const CountCase& c = GetParam();
  const Sampled s = sample(1.0, c.fp, c.gamma, 0.0);
  EXPECT_EQ(s.pulse->count, c.npulse);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, PulseCount,
    ::testing::Values(CountCase{"TwoPeriods", 1.0, 2.0, 401}, CountCase{"SlightlyLonger", 1.0, 2.004, 401},
                      CountCase{"NegativeDuration", -1.0, 2.0, 0},
                      CountCase{"JustWithinCapacity", 1.0, std::nextafter(kLastTestedTime, 0.0), 29999}),
    [](const auto& test) { return test.param.name; });

struct FailureCase {
  std::string name;
  double fp, gamma;
  int status;
  std::string stderrStart;
};
// Named by its case, not dumped byte by byte.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PulseFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PulseFailure, EndsTheRun) {
  const FailureCase& c = GetParam();
  const auto end = testsupport::runInProcess([&] { sample(1.0, c.fp, c.gamma, 0.0); });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.status, c.status);
  EXPECT_EQ(end.stderrText.substr(0, c.stderrStart.size()), c.stderrStart);
}

const std::string kBounds = "forrtl: severe (161): Program Exception - array bounds exceeded\r\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, PulseFailure,
    ::testing::Values(
        // The sample at 29999 dt is still inside, so sample 30001 is needed.
        FailureCase{"DurationAtLastTestedTime", 1.0, kLastTestedTime, testsupport::severeStatus(161),
                    kBounds},
        FailureCase{"DurationOf150s", 0.02, 3.0, testsupport::severeStatus(161), kBounds},
        FailureCase{"ZeroFrequencyNeverEnds", 0.0, 2.0, testsupport::severeStatus(161), kBounds},
        // Infinite envelope frequency times time 0 is a NaN envelope argument.
        FailureCase{"ZeroGamma", 1.0, 0.0, 3, "\r\nrun-time error M6201: MATH\r\n- sin: DOMAIN error\r\n"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace faultwave
