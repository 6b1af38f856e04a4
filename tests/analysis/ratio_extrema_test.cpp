#include "analysis/ratio_extrema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/spectrum.h"

namespace {

using analysis::findRatioExtrema;
using analysis::RatioAt;
using analysis::RatioExtrema;

// A ratio given as a function of the period alone, answered in batches.
RatioAt pointwise(double (*ratio)(double)) {
  return [ratio](std::span<const double> periods) {
    std::vector<double> values(periods.size());
    std::transform(periods.begin(), periods.end(), values.begin(), ratio);
    return values;
  };
}

// A narrow V-shaped dip to 0.94 at 0.7377 s, half a scan interval wide on
// each side, on a flat 1: the scan reads no lower than about 0.97.
double narrowDip(double period) {
  const double width = std::log(10.0) / 100.0 * 0.5;
  return 1.0 - 0.06 * std::max(0.0, 1.0 - std::abs(std::log(period / 0.7377)) / width);
}
// A cusp up to 1.07 at 2.583 s, the top of a V turned over.
double narrowCusp(double period) {
  const double width = std::log(10.0) / 100.0 * 0.8;
  return 1.0 + 0.07 * std::max(0.0, 1.0 - std::abs(std::log(period / 2.583)) / width);
}
// Smooth: minima where log10 T = k / 3 - 1 / 12, maxima where log10 T = k / 3 + 1 / 12.
double ripple(double period) { return 1.0 + 0.04 * std::sin(6.0 * std::numbers::pi * std::log10(period)); }
// Rises over the whole band: its extremes are the band's ends.
double rising(double period) { return 0.9 + 0.1 * period; }

struct ExtremeCase {
  std::string name;
  double (*ratio)(double);
  double lowestPeriod, lowest, highestPeriod, highest;  // a period of 0: anywhere on a plateau
};

class RatioExtremaCases : public testing::TestWithParam<ExtremeCase> {};

TEST_P(RatioExtremaCases, FindsTheTrueExtremesBetweenScanPeriods) {
  const ExtremeCase& c = GetParam();
  const std::vector<double> scan = analysis::logSpacedPeriods(0.1, 3.0, 100);
  const RatioExtrema found = findRatioExtrema(pointwise(c.ratio), scan);
  EXPECT_NEAR(found.lowest.ratio, c.lowest, 1e-7);
  if (c.lowestPeriod > 0.0) {
    EXPECT_NEAR(found.lowest.period / c.lowestPeriod, 1.0, 1e-6);
  }
  EXPECT_NEAR(found.highest.ratio, c.highest, 1e-7);
  if (c.highestPeriod > 0.0) {
    EXPECT_NEAR(found.highest.period / c.highestPeriod, 1.0, 1e-6);
  }
  // What is reported is a value of the ratio at the period reported.
  EXPECT_EQ(found.lowest.ratio, c.ratio(found.lowest.period));
  EXPECT_EQ(found.highest.ratio, c.ratio(found.highest.period));
}

INSTANTIATE_TEST_SUITE_P(Shapes, RatioExtremaCases,
                         testing::Values(ExtremeCase{"NarrowDip", narrowDip, 0.7377, 0.94, 0.0, 1.0},
                                         ExtremeCase{"NarrowCusp", narrowCusp, 0.0, 1.0, 2.583, 1.07},
                                         ExtremeCase{"Rising", rising, 0.1, 0.91, 3.0, 1.2}),
                         [](const testing::TestParamInfo<ExtremeCase>& shape) { return shape.param.name; });

TEST(RatioExtrema, EveryLocalExtremumOfASmoothRippleIsNarrowed) {
  // Inside [0.1, 3] s (log10 T from -1 to 0.477) the ripple has minima at
  // log10 T = k / 3 - 1 / 12 and maxima at k / 3 + 1 / 12; it rises from the
  // left end and falls towards the right one, so both ends are minima too.
  const std::vector<double> scan = analysis::logSpacedPeriods(0.1, 3.0, 100);
  const RatioExtrema found = findRatioExtrema(pointwise(ripple), scan);
  const std::vector<double> minima = {-1.0, -0.75, -5.0 / 12.0, -1.0 / 12.0, 0.25, std::log10(3.0)};
  const std::vector<double> maxima = {-11.0 / 12.0, -7.0 / 12.0, -0.25, 1.0 / 12.0, 5.0 / 12.0};
  ASSERT_EQ(found.minima.size(), minima.size());
  ASSERT_EQ(found.maxima.size(), maxima.size());
  for (size_t i = 0; i < minima.size(); ++i)
    EXPECT_NEAR(std::log10(found.minima[i].period), minima[i], 1e-6) << i;
  for (size_t i = 0; i < maxima.size(); ++i)
    EXPECT_NEAR(std::log10(found.maxima[i].period), maxima[i], 1e-6) << i;
  EXPECT_NEAR(found.lowest.ratio, 0.96, 1e-12);
  EXPECT_NEAR(found.highest.ratio, 1.04, 1e-12);
}

TEST(RatioExtrema, NarrowsAllBracketsInOneBatchPerRound) {
  // One call for the scan, two for the first interior points, one per round:
  // the spectrum runs every bracket's oscillator side by side.
  int calls = 0;
  const RatioAt counted = [&](std::span<const double> periods) {
    ++calls;
    return pointwise(ripple)(periods);
  };
  const std::vector<double> scan = analysis::logSpacedPeriods(0.1, 3.0, 100);
  findRatioExtrema(counted, scan);
  EXPECT_EQ(calls, 1 + 2 + analysis::kGoldenRounds);
}

TEST(RatioExtrema, RefusesScansItCannotSearch) {
  const RatioAt flat = pointwise(rising);
  EXPECT_THROW(findRatioExtrema(flat, std::vector<double>{}), std::invalid_argument);
  EXPECT_THROW(findRatioExtrema(flat, std::vector<double>{0.2, 0.1}), std::invalid_argument);
  EXPECT_THROW(findRatioExtrema(flat, std::vector<double>{0.0, 0.1}), std::invalid_argument);
  const RatioAt short_ = [](std::span<const double>) { return std::vector<double>{1.0}; };
  EXPECT_THROW(findRatioExtrema(short_, std::vector<double>{0.1, 0.2}), std::invalid_argument);
  const RatioExtrema one = findRatioExtrema(flat, std::vector<double>{0.5});
  EXPECT_EQ(one.lowest.period, 0.5);
  EXPECT_EQ(one.highest.ratio, rising(0.5));
}

TEST(SpectrumRatioExtrema, NoDenseScanFindsAMoreExtremeRatio) {
  // On a random record against a flat target, the narrowed extremes are at
  // least as extreme as those of a scan fifty times as dense, and each is the
  // record's spectrum at the period reported.
  constexpr double kDt = 0.01;
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal(0.0, 100.0);
  std::vector<double> acc(2001);
  for (double& a : acc) a = normal(rng);
  for (size_t i = 0; i < acc.size(); ++i)
    acc[i] *= std::sin(std::numbers::pi * static_cast<double>(i) / 2000.0);
  const auto target = [](double) { return 250.0; };
  const RatioExtrema found = analysis::spectrumRatioExtrema(acc, kDt, 0.05, target, 0.2, 2.0, 100);
  const std::vector<double> dense = analysis::logSpacedPeriods(0.2, 2.0, 5000);
  double low = 1e300, high = 0.0;
  for (const auto& p : analysis::responseSpectrum(acc, kDt, dense, 0.05)) {
    low = std::min(low, p.psa / 250.0);
    high = std::max(high, p.psa / 250.0);
  }
  EXPECT_LE(found.lowest.ratio, low * (1.0 + 1e-9));
  EXPECT_GE(found.highest.ratio, high * (1.0 - 1e-9));
  const std::vector<double> at = {found.lowest.period, found.highest.period};
  const auto spectrum = analysis::responseSpectrum(acc, kDt, at, 0.05);
  EXPECT_EQ(spectrum[0].psa / 250.0, found.lowest.ratio);
  EXPECT_EQ(spectrum[1].psa / 250.0, found.highest.ratio);
}

}  // namespace
