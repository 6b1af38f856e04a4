#include "analysis/baseline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "analysis/measures.h"
#include "analysis/spectrum.h"
#include "tests/support/free_vibration.h"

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

// A record cut at its strongest: it grows to its end and holds 150 cm/s2
// over its last second, so the largest response of long oscillators comes
// after its last sample, which is far from zero.
std::vector<double> cutRecord() {
  std::vector<double> acc(1501);
  for (size_t i = 0; i < acc.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    acc[i] = t / 15.0 *
                 (150.0 * std::sin(2.0 * std::numbers::pi * 1.3 * t + 0.4) +
                  90.0 * std::sin(2.0 * std::numbers::pi * 0.45 * t + 1.1)) +
             (t > 14.0 ? 150.0 : 0.0);
  }
  return acc;
}

// Largest relative difference of the spectrum (100 periods per decade)
// between the record followed by free vibration from its last state
// (independent code) and the record followed by 60 s of zeros, sampled,
// which a program that pads the record sees: a ramp to zero over one step.
double conventionDifference(const std::vector<double>& acc) {
  const std::vector<double> periods = analysis::logSpacedPeriods(0.04, 4.0, 100);
  std::vector<double> padded = acc;
  padded.resize(acc.size() + 6000, 0.0);
  const auto zeros = analysis::responseSpectrum(padded, kDt, periods, 0.05);
  double worst = 0.0;
  for (size_t i = 0; i < periods.size(); ++i)
    worst = std::max(
        worst, std::fabs(testsupport::freeVibrationPeak(acc, kDt, periods[i], 0.05) / zeros[i].sd - 1.0));
  return worst;
}

// First and last samples zero, at rest at the end, and a spectrum that does
// not depend on what follows the record; the change is local to the ends
// (beyond the half-bells only the polynomial acts).
TEST(RemoveDrift, StartsAndEndsAtZeroWhateverFollows) {
  const std::vector<double> acc = cutRecord();
  ASSERT_GT(conventionDifference(acc), 0.001) << "the cut record depends on what follows it";
  const std::vector<double> fixed = analysis::removeDrift(acc, kDt);
  EXPECT_EQ(fixed.front(), 0.0);
  EXPECT_EQ(fixed.back(), 0.0);
  const analysis::RecordMeasures after = analysis::measureRecord(fixed, kDt, 981.0);
  EXPECT_LT(std::fabs(after.vEnd), 1e-9 * after.pgv);
  EXPECT_LT(std::fabs(after.dEnd), 1e-9 * after.pgd);
  EXPECT_LT(conventionDifference(fixed), 1e-6);
  // Beyond the half-bells the correction is the cubic alone: its fourth
  // difference vanishes there, and not where a bell acts.
  std::vector<double> c(acc.size());
  double largest = 0.0;
  for (size_t i = 0; i < acc.size(); ++i)
    c[i] = acc[i] - fixed[i], largest = std::max(largest, std::fabs(c[i]));
  const auto fourth = [&](size_t i) {
    return std::fabs(c[i - 2] - 4.0 * c[i - 1] + 6.0 * c[i] - 4.0 * c[i + 1] + c[i + 2]);
  };
  const auto bell = static_cast<size_t>(std::llround(analysis::DriftRemoval::kBellDuration / kDt));
  for (size_t i = bell + 2; i + bell + 2 < acc.size(); ++i) ASSERT_LT(fourth(i), 1e-9 * largest) << i;
  EXPECT_GT(fourth(acc.size() - 1 - bell / 4), 1e-6 * largest);
}

}  // namespace

// The coefficients of a pulse, formed from its support alone, are those of
// the whole record to the last bit: supports starting at every offset mod 4,
// at the record's first and last samples, one sample long, and empty (its
// sums exactly zero, so formed again in full).
TEST(DriftRemoval, PulseCoefficientsAreTheWholeRecords) {
  constexpr size_t kSamples = 203;
  const analysis::DriftRemoval drift(kSamples, 0.01);
  struct Support {
    size_t first, length;
  };
  const Support supports[] = {{0, 40},   {1, 40},  {2, 7},   {3, 61},       {50, 1}, {57, 0},
                              {120, 83}, {199, 4}, {201, 2}, {0, kSamples}, {202, 1}};
  for (const Support& s : supports) {
    std::vector<double> values(s.length);
    for (size_t k = 0; k < s.length; ++k) values[k] = std::sin(0.37 * static_cast<double>(k) + 0.1) * 1e3;
    std::vector<double> full(kSamples, 0.0);
    std::copy(values.begin(), values.end(), full.begin() + static_cast<std::ptrdiff_t>(s.first));
    const analysis::DriftRemoval::Coefficients a = drift.coefficientsOfPulse(s.first, values);
    const analysis::DriftRemoval::Coefficients b = drift.coefficients(full);
    for (size_t k = 0; k < a.size(); ++k)
      EXPECT_EQ(std::bit_cast<uint64_t>(a[k]), std::bit_cast<uint64_t>(b[k]))
          << "support " << s.first << "+" << s.length << ", term " << k;
  }
  EXPECT_THROW(drift.coefficientsOfPulse(200, std::vector<double>(4, 1.0)), std::invalid_argument);
}
