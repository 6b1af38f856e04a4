// The matcher's entries (responseAtPeak, overlapProduct) sum their products
// on the lane kernels in the order Eigen 3.4's dot of two maps took with
// 2-double packets, which formed them before: the refined records stay bit
// for bit what they were. Real rows and wavelets, so that lengths, offsets
// and partial overlaps are those the matcher meets, on every kernel set.
#include <gtest/gtest.h>

#include <Eigen/Core>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "analysis/peak_sensitivity.h"
#include "analysis/wavelet.h"
#include "tests/analysis/each_kernel_set.h"

namespace {

using analysis::SampledWavelet;

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

double eigenDot(const double* a, const double* b, size_t n) {
  if (n == 0) return 0.0;
  const auto size = static_cast<Eigen::Index>(n);
  return Eigen::Map<const Eigen::VectorXd>(a, size).dot(Eigen::Map<const Eigen::VectorXd>(b, size));
}

class EntrySums : public analysis_test::EachKernelSet {};

TEST_P(EntrySums, ResponsesAndOverlapsAsEigensDot) {
  constexpr size_t kSamples = 1201;
  constexpr double kDt = 0.01;
  std::vector<SampledWavelet> wavelets;
  for (double period : {0.05, 0.13, 0.4, 1.1, 3.0})
    for (double at : {0.3, 4.07, 11.5})
      for (analysis::Taper taper : {analysis::Taper::hancock, analysis::Taper::lengthened})
        wavelets.push_back(
            analysis::sampleWavelet(analysis::makeWavelet(period, 0.02, at, taper), kDt, kSamples));
  for (double period : {0.05, 0.4, 3.0})
    for (double peak : {2.0, 7.333, 11.99, 13.5}) {
      const analysis::PeakSensitivity row = analysis::peakSensitivity(kSamples, kDt, period, 0.05, peak);
      for (const SampledWavelet& w : wavelets) {
        const size_t n =
            w.first < row.weight.size() ? std::min(w.values.size(), row.weight.size() - w.first) : 0;
        const double expected = n == 0 ? 0.0 : eigenDot(row.weight.data() + w.first, w.values.data(), n);
        ASSERT_EQ(bits(analysis::responseAtPeak(row, w.first, w.values)), bits(expected))
            << "period " << period << ", peak " << peak << ", wavelet at " << w.first;
      }
    }
  for (const SampledWavelet& a : wavelets)
    for (const SampledWavelet& b : wavelets) {
      const size_t lo = std::max(a.first, b.first);
      const size_t hi = std::min(a.first + a.values.size(), b.first + b.values.size());
      const double expected =
          hi <= lo ? 0.0
                   : eigenDot(a.values.data() + (lo - a.first), b.values.data() + (lo - b.first), hi - lo);
      ASSERT_EQ(bits(analysis::overlapProduct(a, b)), bits(expected)) << a.first << " with " << b.first;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySet, EntrySums, analysis_test::everyKernelSet(), analysis_test::kernelSetName);

}  // namespace
