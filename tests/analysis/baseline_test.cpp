#include "analysis/baseline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/measures.h"
#include "analysis/spectrum.h"

namespace {

constexpr double kDt = 0.01;

// A 20 s record of three sines under a trapezoid envelope, plus a constant
// offset and a slow ramp that make it drift.
std::vector<double> driftingRecord(double offset = 0.8, double ramp = 0.05) {
  std::vector<double> acc(2001);
  for (size_t i = 0; i < acc.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    const double e = std::min({t / 2.0, 1.0, (20.0 - t) / 8.0});
    acc[i] = e * (100.0 * std::sin(2.0 * std::numbers::pi * 2.0 * t) +
                  60.0 * std::sin(2.0 * std::numbers::pi * 0.7 * t + 1.0) +
                  30.0 * std::sin(2.0 * std::numbers::pi * 0.3 * t + 2.0)) +
             offset + ramp * t;
  }
  return acc;
}

TEST(RemoveDrift, EndsAtRestAndLeavesTheSpectrumInTheBand) {
  const std::vector<double> acc = driftingRecord();
  const analysis::RecordMeasures before = analysis::measureRecord(acc, kDt, 981.0);
  ASSERT_GT(std::fabs(before.vEnd), 10.0);
  ASSERT_GT(std::fabs(before.dEnd), 50.0);

  const std::vector<double> fixed = analysis::removeDrift(acc, kDt);
  const analysis::RecordMeasures after = analysis::measureRecord(fixed, kDt, 981.0);
  EXPECT_LT(std::fabs(after.vEnd), 1e-9 * before.pgv);
  EXPECT_LT(std::fabs(after.dEnd), 1e-9 * before.pgd);

  const std::vector<double> periods = analysis::logSpacedPeriods(0.04, 4.0, 20);
  // What the correction leaves is close to the record without its offset
  // and ramp.
  const auto s0 = analysis::responseSpectrum(driftingRecord(0.0, 0.0), kDt, periods, 0.05);
  const auto s1 = analysis::responseSpectrum(fixed, kDt, periods, 0.05);
  for (size_t i = 0; i < periods.size(); ++i)
    // Up to 2 s (a tenth of the record) within 2 %; at 4 s, within 4 %.
    EXPECT_NEAR(s1[i].psa / s0[i].psa, 1.0, periods[i] <= 2.0 ? 0.02 : 0.04) << periods[i] << " s";
}

// A projection: what is already at rest keeps its values, and the change to
// a sum is the sum of the changes (what the matching relies on).
TEST(RemoveDrift, IsALinearProjection) {
  const std::vector<double> a = driftingRecord();
  std::vector<double> b(a.size());
  for (size_t i = 0; i < b.size(); ++i) b[i] = std::cos(0.013 * static_cast<double>(i * i % 977)) + 0.3;
  const analysis::DriftRemoval drift(a.size(), kDt);
  const std::vector<double> once = drift.apply(a);
  const std::vector<double> twice = drift.apply(once);
  std::vector<double> sum(a.size());
  for (size_t i = 0; i < a.size(); ++i) sum[i] = a[i] + b[i];
  const std::vector<double> fixedSum = drift.apply(sum), fixedB = drift.apply(b);
  for (size_t i = 0; i < a.size(); i += 97) {
    EXPECT_NEAR(twice[i], once[i], 1e-9) << i;
    EXPECT_NEAR(fixedSum[i], once[i] + fixedB[i], 1e-9) << i;
  }
  EXPECT_EQ(analysis::removeDrift(std::vector<double>{1.0, 2.0, 3.0, 4.0}, kDt),
            (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
}

}  // namespace
