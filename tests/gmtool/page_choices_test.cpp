// What the report's page chooses to draw: the motions' colours, which motions
// it highlights, the ratio axis's range and one number format per column.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "gmtool/page_columns.h"
#include "gmtool/page_palette.h"
#include "gmtool/ratio_axis.h"

namespace {

using namespace gmtool::page;

// CIELAB of an sRGB "#rrggbb" under D65 (IEC 61966-2-1, CIE 15): an independent
// measure of how far apart two colours look.
std::array<double, 3> lab(const std::string& hex) {
  std::array<double, 3> rgb{};
  for (size_t k = 0; k < 3; ++k) {
    const double c = std::stoi(hex.substr(1 + 2 * k, 2), nullptr, 16) / 255.0;
    rgb[k] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
  const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double deltaE(const std::string& a, const std::string& b) {
  const auto p = lab(a), q = lab(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

TEST(PagePalette, MotionsMeanTargetAndLimitsLookApart) {
  const std::vector<std::string> reserved = {kTargetColour,    kMeanColour,  kLimitColour,
                                             kMeanLimitColour, kLayerColour, kPulseColour};
  for (size_t i = 0; i < kMotionPalette.size(); ++i) {
    for (size_t j = i + 1; j < kMotionPalette.size(); ++j)
      EXPECT_GT(deltaE(kMotionPalette[i], kMotionPalette[j]), 25.0) << kMotionPalette[i] << kMotionPalette[j];
    for (const std::string& c : reserved)
      EXPECT_GT(deltaE(kMotionPalette[i], c), 25.0) << kMotionPalette[i] << c;
    EXPECT_GT(deltaE(kMotionPalette[i], "#ffffff"), 25.0) << kMotionPalette[i] << " on the page's white";
  }
  for (size_t i = 0; i < reserved.size(); ++i)
    for (size_t j = i + 1; j < reserved.size(); ++j)
      EXPECT_GT(deltaE(reserved[i], reserved[j]), 25.0) << reserved[i] << reserved[j];
}

// A suite whose motion m lies factor[m] times the target at every period.
reportdata::ReportData suite(const std::vector<double>& factors, bool withTarget = true) {
  reportdata::ReportData r;
  r.spectra.periods = {0.1, 0.2, 0.5, 1.0};
  r.band = {0.1, 1.0};
  const std::vector<double> target = {0.5, 1.0, 0.8, 0.3};
  for (double f : factors) {
    std::vector<double> psa;
    for (double t : target) psa.push_back(t * f);
    r.spectra.motions.push_back(psa);
  }
  if (withTarget) r.spectra.target = target;
  r.spectra.mean = target;  // stands in for the mean when there is no target
  r.motions.resize(factors.size());
  return r;
}

TEST(PagePalette, EachMotionItsColourUpToTenThenTheWorstOverAGreyLayer) {
  struct Case {
    size_t motions;
    size_t coloured;
    bool layered;
  };
  for (const Case& c : {Case{1, 1, false}, Case{2, 2, false}, Case{10, 10, false}, Case{11, 3, true},
                        Case{120, 3, true}, Case{1000, 3, true}}) {
    std::vector<double> factors(c.motions, 1.0);
    const MotionLook look = motionLook(suite(factors));
    EXPECT_EQ(look.coloured.size(), c.coloured) << c.motions;
    EXPECT_EQ(look.layered, c.layered) << c.motions;
    const std::set<std::string> distinct(look.colours.begin(), look.colours.end());
    EXPECT_EQ(distinct.size(), look.colours.size()) << "a colour repeats at " << c.motions << " motions";
  }
}

TEST(PagePalette, HighlightsTheMotionsFurthestFromTheReference) {
  // Motion 4 lies furthest (ln 2 below), then 12 (ln 1.8 above), then 7 and 9 tie (ln 1.5): 7 comes first.
  std::vector<double> factors(12, 1.05);
  factors[3] = 0.5, factors[11] = 1.8, factors[6] = 1.5, factors[8] = 1.0 / 1.5;
  for (bool withTarget : {true, false}) {
    const MotionLook look = motionLook(suite(factors, withTarget));
    EXPECT_EQ(look.coloured, (std::vector<size_t>{3, 11, 6})) << withTarget;
  }
  // Outside the band nothing counts: a motion far off only there is not the worst.
  reportdata::ReportData r = suite(factors);
  r.spectra.motions[0][0] = 100.0;
  r.band = {0.2, 1.0};
  EXPECT_EQ(worstMotions(r).front(), 3u);
}

TEST(RatioAxis, KeepsTheLimitsInsideAndWidensToTheDataWithinBounds) {
  struct Case {
    std::vector<double> limits, data;
    double lo, hi;
  };
  const Case cases[] = {
      {{0.9, 1.3, 0.9, 1.0}, {0.95, 1.25}, 0.7, 1.5},  // every ratio within tolerance: limits off the frame
      {{0.9, 1.3, 0.9, 1.0}, {}, 0.7, 1.5},           {{0.9, 1.3, 0.9, 1.0}, {0.43, 1.61}, 0.4, 1.7},
      {{0.9, 1.3, 0.9, 1.0}, {0.05, 9.0}, 0.0, 2.3},  // no further than 1 beyond the highest limit
      {{0.95, 1.05, 0.95, 1.0}, {1.0}, 0.7, 1.3},     {{0.8, 1.5, 0.85, 1.0}, {std::nan(""), 1.1}, 0.6, 1.7},
  };
  for (const Case& c : cases) {
    const gmtool::svg::Axis a = ratioAxis(c.limits, c.data);
    EXPECT_NEAR(a.lo, c.lo, 1e-12) << ::testing::PrintToString(c.data);
    EXPECT_NEAR(a.hi, c.hi, 1e-12) << ::testing::PrintToString(c.data);
    for (double limit : c.limits) {
      EXPECT_GE(limit - a.lo, kRatioMargin - 1e-12) << limit;
      EXPECT_GE(a.hi - limit, kRatioMargin - 1e-12) << limit;
    }
  }
}

TEST(PageColumns, OneCountOfDecimalsPerColumnFromItsLargestValue) {
  struct Case {
    std::vector<double> values;
    std::vector<std::string> text;
  };
  const Case cases[] = {
      {{0.2875, 0.03, 0.1}, {"0.2875", "0.0300", "0.1000"}},
      {{31.99, 2.351, -0.325}, {"31.99", "2.35", "-0.33"}},
      {{151.2, 19.51}, {"151.2", "19.5"}},
      {{12345.0, 1.0}, {"12345", "1"}},
      {{0.0, 0.0}, {"0.000", "0.000"}},
      {{0.00001234}, {"0.000012"}},  // six decimals at most
  };
  for (const Case& c : cases)
    EXPECT_EQ(columnText(c.values, 4), c.text) << ::testing::PrintToString(c.values);
}

}  // namespace
