#include "analysis/competing_peak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/oscillator.h"
#include "tests/analysis/long_harmonic.h"

namespace {

constexpr double kDt = 0.01;

// A half-sine pulse of `amplitude` and 0.2 s starting at `start` s.
void addPulse(std::vector<double>& acc, double start, double amplitude) {
  for (size_t i = 0; i < acc.size(); ++i) {
    const double t = static_cast<double>(i) * kDt - start;
    if (t >= 0.0 && t <= 0.2) acc[i] += amplitude * std::sin(std::numbers::pi * t / 0.2);
  }
}

// Two pulses far apart (the first one's vibration has died out, exp(-25)),
// the second nearly as strong: the competing peak is the second pulse's own
// peak, found alone, not the first one's next half-cycle (0.85 of its peak).
TEST(CompetingPeak, IsTheOtherPulsesPeakWhenTheyAreFarApart) {
  for (double period : {0.05, 0.3}) {
    const double gap = 80.0 * period;
    std::vector<double> both(static_cast<size_t>((gap + 2.0) / kDt), 0.0);
    std::vector<double> second(both.size(), 0.0);
    addPulse(both, 0.5, 100.0);
    addPulse(both, 0.5 + gap, -95.0);
    addPulse(second, 0.5 + gap, -95.0);
    const analysis::OscillatorPeak main = analysis::peakResponse(both, kDt, period, 0.05);
    const analysis::OscillatorPeak alone = analysis::peakResponse(second, kDt, period, 0.05);
    const analysis::CompetingPeak c = analysis::competingPeak(both, kDt, period, 0.05, main.time);
    ASSERT_TRUE(c.found) << period;
    EXPECT_LT(main.time, 0.5 + gap) << "the larger pulse gives the main peak";
    EXPECT_NEAR(c.sd, alone.sd, 1e-6 * alone.sd) << period;
    EXPECT_NEAR(c.time, alone.time, 1e-9) << period;
    EXPECT_EQ(c.sign, alone.sign) << period;
  }
}

// A pulse that ends the record: both largest peaks lie in the free
// vibration after it, the second a half cycle after the first and of the
// other sign. The search after the record must find it as it would in a
// record padded with zeros: the same states (zero ground), so the same
// |x| bit for bit, at the same time.
TEST(CompetingPeak, IsFoundInTheFreeVibrationAfterTheRecord) {
  for (double period : {0.5, 1.0, 2.0}) {
    std::vector<double> acc(201, 0.0);
    addPulse(acc, 1.8, 100.0);
    std::vector<double> padded(acc);
    padded.resize(acc.size() + static_cast<size_t>(3.0 * period / kDt), 0.0);
    const double end = static_cast<double>(acc.size() - 1) * kDt;
    const analysis::OscillatorPeak main = analysis::peakResponse(acc, kDt, period, 0.05);
    ASSERT_GT(main.time, end) << period;
    const analysis::CompetingPeak c = analysis::competingPeak(acc, kDt, period, 0.05, main.time);
    const analysis::CompetingPeak p = analysis::competingPeak(padded, kDt, period, 0.05, main.time);
    ASSERT_TRUE(c.found) << period;
    ASSERT_TRUE(p.found) << period;
    EXPECT_GT(c.time, main.time + 0.25 * period) << period;
    EXPECT_EQ(c.sign, -main.sign) << period;
    EXPECT_EQ(c.sd, p.sd) << period;
    EXPECT_NEAR(c.time, p.time, 1e-9) << period;
    EXPECT_EQ(c.sign, p.sign) << period;
  }
}

// The largest peaks away from the main one, largest first, each above the
// floor and more than a quarter period from the main peak: with one asked
// for and no floor, competingPeak's; with more, the first of a longer list.
TEST(CompetingPeaks, AreTheLargestAboveTheFloorLargestFirst) {
  const double period = 0.6, damping = 0.1;
  const std::vector<double> acc = harmonictest::longHarmonic(kDt);
  const analysis::OscillatorPeak main = analysis::peakResponse(acc, kDt, period, damping);
  const analysis::CompetingPeak one = analysis::competingPeak(acc, kDt, period, damping, main.time);
  const std::vector<analysis::CompetingPeak> first =
      analysis::competingPeaks(acc, kDt, period, damping, main.time, 0.0, 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].sd, one.sd);
  EXPECT_EQ(first[0].time, one.time);
  EXPECT_EQ(first[0].sign, one.sign);

  const double floor = 0.9 * main.sd;
  const std::vector<analysis::CompetingPeak> many =
      analysis::competingPeaks(acc, kDt, period, damping, main.time, floor, 1000);
  ASSERT_GE(many.size(), 30u) << "the steady part holds a peak every half cycle";
  EXPECT_EQ(many[0].sd, one.sd);
  for (size_t k = 0; k < many.size(); ++k) {
    EXPECT_TRUE(many[k].found);
    EXPECT_GT(many[k].sd, floor) << k;
    EXPECT_LE(many[k].sd, main.sd) << k;
    EXPECT_GT(std::fabs(many[k].time - main.time), 0.25 * period) << k;
    if (k > 0) {
      EXPECT_GE(many[k - 1].sd, many[k].sd) << k;
    }
  }
  struct Case {
    double floor;
    size_t count, size;
  };
  const Case cases[] = {{floor, 3, 3}, {floor, many.size(), many.size()}, {main.sd, 4, 0}, {floor, 0, 0}};
  for (const Case& c : cases) {
    const std::vector<analysis::CompetingPeak> p =
        analysis::competingPeaks(acc, kDt, period, damping, main.time, c.floor, c.count);
    ASSERT_EQ(p.size(), c.size) << c.count;
    for (size_t k = 0; k < p.size(); ++k) {
      EXPECT_EQ(p[k].sd, many[k].sd) << k;
      EXPECT_EQ(p[k].time, many[k].time) << k;
    }
  }
}

TEST(CompetingPeak, NoneForAnEmptyRecord) {
  EXPECT_FALSE(analysis::competingPeak(std::vector<double>{}, kDt, 1.0, 0.05, 0.0).found);
  EXPECT_FALSE(analysis::competingPeak(std::vector<double>(100, 0.0), kDt, 1.0, 0.05, 0.0).found);
}

}  // namespace
