#include "analysis/pair_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/competing_peak.h"
#include "analysis/oscillator.h"
#include "tests/analysis/long_harmonic.h"

namespace {

constexpr double kDt = 0.01;

// A pair polarised along `deg`: one record x as H1 = x cos, H2 = x sin, so
// the response rotated to `deg` is x's own and, across it, zero.
struct Polarised {
  std::vector<double> h1, h2;
};
Polarised polarised(const std::vector<double>& x, int deg) {
  const double th = deg * std::numbers::pi / 180.0;
  Polarised p{x, x};
  for (size_t k = 0; k < x.size(); ++k) p.h1[k] = x[k] * std::cos(th), p.h2[k] = x[k] * std::sin(th);
  return p;
}

// The competing rows of a point are the competing peaks of the response
// rotated to its largest peak's angle: on a polarised pair, x's own, at
// that angle and the point's target, above the floor, largest first, at
// most `count`; a point not above its floor, or a count of 0, has none.
TEST(CompetingRows, AreTheRotatedResponsesCompetingPeaksAtTheLargestsAngle) {
  const double period = 0.6, damping = 0.1, tolerance = 0.05;
  const std::vector<double> x = harmonictest::longHarmonic(kDt);
  const analysis::OscillatorPeak main = analysis::peakResponse(x, kDt, period, damping);
  struct Case {
    int deg;
    double target;  // as a share of the largest peak
    size_t count;
    bool some;
  };
  const Case cases[] = {{0, 0.9, 4, true},   {90, 0.9, 4, true},  {35, 0.9, 4, true}, {125, 0.9, 2, true},
                        {35, 0.9, 0, false}, {35, 1.0, 4, false}, {35, 1.2, 4, false}};
  for (const Case& c : cases) {
    const Polarised p = polarised(x, c.deg);
    const double target = c.target * main.sd;
    const analysis::PairRow top{period, damping, target, 1.0, {main.sd, c.deg, main.time, main.sign}};
    const std::vector<analysis::PairRow> rows =
        analysis::competingRows({p.h1, kDt}, {p.h2, kDt}, std::span(&top, 1), tolerance, c.count);
    const double floor = target * (1.0 + 0.5 * tolerance);
    const std::vector<analysis::CompetingPeak> expected =
        analysis::competingPeaks(x, kDt, period, damping, main.time, floor, c.count);
    ASSERT_EQ(!rows.empty(), c.some) << c.deg << " " << c.target;
    ASSERT_EQ(rows.size(), c.some ? expected.size() : 0u) << c.deg;
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].peak.angle, c.deg);
      EXPECT_EQ(rows[k].target, target);
      EXPECT_EQ(rows[k].period, period);
      EXPECT_FALSE(rows[k].ground);
      EXPECT_NEAR(rows[k].peak.sd, expected[k].sd, 1e-9 * main.sd) << c.deg << " " << k;
      EXPECT_NEAR(rows[k].peak.time, expected[k].time, 1e-9) << c.deg << " " << k;
      EXPECT_EQ(rows[k].peak.sign, expected[k].sign) << c.deg << " " << k;
      EXPECT_GT(rows[k].peak.sd, floor);
    }
  }
}

}  // namespace
