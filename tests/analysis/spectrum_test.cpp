#include "analysis/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "analysis/oscillator.h"
#include "analysis/peak_responses.h"
#include "each_kernel_set.h"

namespace {

using analysis::interpolateLogLog;
using analysis::logSpacedPeriods;
using analysis::responseSpectrum;

// The peaks run on the lane kernels: every test of them runs on each set.
class ResponseSpectrum : public analysis_test::EachKernelSet {};
INSTANTIATE_TEST_SUITE_P(Kernels, ResponseSpectrum, analysis_test::everyKernelSet(),
                         analysis_test::kernelSetName);

TEST_P(ResponseSpectrum, UndampedStepGivesTwiceTheLoadAtEveryPeriod) {
  // A constant a from rest drives an undamped oscillator to 2 a / w^2:
  // sd = 2 a / w^2, psv = 2 a / w, psa = 2 a, whatever the period. Sub-steps
  // of at most T / 100 here locate the crest to within (pi / 100)^2 / 2.
  constexpr double kA = 250.0, kDt = 0.001;
  const std::vector<double> acc(5001, kA);
  const std::vector<double> periods = {2.0, 0.1, 1.0, 0.5};  // any order
  const std::vector<analysis::SpectrumPoint> s = responseSpectrum(acc, kDt, periods, 0.0);
  ASSERT_EQ(s.size(), periods.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const double w = 2.0 * std::numbers::pi / periods[i];
    EXPECT_EQ(s[i].period, periods[i]);
    EXPECT_NEAR(s[i].sd / (2.0 * kA / (w * w)), 1.0, 5e-4) << periods[i];
    EXPECT_NEAR(s[i].psv / (2.0 * kA / w), 1.0, 5e-4) << periods[i];
    EXPECT_NEAR(s[i].psa / (2.0 * kA), 1.0, 5e-4) << periods[i];
    EXPECT_LE(s[i].psa, 2.0 * kA * (1.0 + 1e-9)) << "a sampled peak cannot exceed the true one";
  }
}

TEST_P(ResponseSpectrum, EachOscillatorPeaksAsItDoesAlone) {
  // The spectrum runs its oscillators side by side, grouped by sub-step
  // count and length; each must still get the peak it gets alone, bit for
  // bit. Periods out of order and repeated, sub-step counts from 1 to 40.
  constexpr double kDt = 0.01;
  std::mt19937_64 rng(21);
  std::normal_distribution<double> normal(0.0, 150.0);
  std::vector<double> acc(1500);
  for (double& a : acc) a = normal(rng);
  std::vector<double> periods = logSpacedPeriods(0.005, 10.0, 30);
  periods.insert(periods.end(), {0.05, 0.05, 1.0, 0.3});
  std::shuffle(periods.begin(), periods.end(), rng);
  for (double damping : {0.0, 0.05}) {
    const std::vector<analysis::SpectrumPoint> s = responseSpectrum(acc, kDt, periods, damping);
    const std::vector<analysis::OscillatorPeak> p = analysis::peakResponses(acc, kDt, periods, damping);
    ASSERT_EQ(s.size(), periods.size());
    ASSERT_EQ(p.size(), periods.size());
    for (size_t i = 0; i < periods.size(); ++i) {
      const analysis::OscillatorPeak alone = analysis::peakResponse(acc, kDt, periods[i], damping);
      ASSERT_EQ(std::bit_cast<uint64_t>(s[i].sd), std::bit_cast<uint64_t>(alone.sd)) << periods[i];
      ASSERT_EQ(std::bit_cast<uint64_t>(p[i].sd), std::bit_cast<uint64_t>(alone.sd)) << periods[i];
      ASSERT_EQ(p[i].time, alone.time) << periods[i];
      ASSERT_EQ(p[i].sign, alone.sign) << periods[i];
      ASSERT_EQ(p[i].steps, alone.steps) << periods[i];
    }
  }
}

TEST(LogSpacedPeriods, EvenInLogWithBothEnds) {
  struct Case {
    double first, last;
    int perDecade;
    size_t count;
  };
  for (const Case& c : std::vector<Case>{{0.1, 10.0, 10, 21},    // whole decades: no extra point
                                         {0.02, 5.0, 100, 241},  // 2.398 decades: 240 intervals
                                         {0.04, 4.0, 100, 201},
                                         {1.0, 2.0, 1, 2},  // less than a decade
                                         {3.0, 3.0, 50, 1}}) {
    const std::vector<double> p = logSpacedPeriods(c.first, c.last, c.perDecade);
    ASSERT_EQ(p.size(), c.count) << c.first << " " << c.last;
    EXPECT_EQ(p.front(), c.first);
    EXPECT_EQ(p.back(), c.last);
    if (p.size() < 3) continue;
    const double ratio = std::pow(c.last / c.first, 1.0 / static_cast<double>(p.size() - 1));
    EXPECT_LE(std::log10(ratio), 1.0 / c.perDecade + 1e-12);
    for (size_t i = 1; i < p.size(); ++i) EXPECT_NEAR(p[i] / p[i - 1], ratio, 1e-12) << i;
  }
  EXPECT_THROW(logSpacedPeriods(0.0, 1.0, 10), std::invalid_argument);
  EXPECT_THROW(logSpacedPeriods(2.0, 1.0, 10), std::invalid_argument);
  EXPECT_THROW(logSpacedPeriods(0.1, 1.0, 0), std::invalid_argument);
  EXPECT_THROW(logSpacedPeriods(1e-300, 1e300, 1000000), std::invalid_argument);
}

TEST(InterpolateLogLog, FollowsAPowerLawPiecewise) {
  // On each segment y = 3 x^-0.7 or y = 5 x^1.2 is a straight line in
  // log-log, so interpolation reproduces it; beyond the ends the end
  // segment goes on.
  const std::vector<double> x = {0.1, 0.3, 1.0, 2.0, 4.0};
  auto law = [](double at) { return at <= 1.0 ? 3.0 * std::pow(at, -0.7) : 3.0 * std::pow(at, 1.2); };
  std::vector<double> y;
  for (double v : x) y.push_back(law(v));
  for (double at : {0.1, 0.15, 0.3, 0.7, 1.0, 1.5, 3.9, 4.0})
    EXPECT_NEAR(interpolateLogLog(x, y, at) / law(at), 1.0, 1e-13) << at;
  EXPECT_EQ(interpolateLogLog(x, y, 0.3), y[1]) << "a node gives its own value";
  EXPECT_NEAR(interpolateLogLog(x, y, 0.05) / law(0.05), 1.0, 1e-13) << "below the first point";
  EXPECT_NEAR(interpolateLogLog(x, y, 8.0) / law(8.0), 1.0, 1e-13) << "beyond the last point";

  const std::vector<double> one = {2.0};
  EXPECT_EQ(interpolateLogLog(one, one, 7.0), 2.0);
  EXPECT_THROW(interpolateLogLog({}, {}, 1.0), std::invalid_argument);
  EXPECT_THROW(interpolateLogLog(x, one, 1.0), std::invalid_argument);
}

}  // namespace
