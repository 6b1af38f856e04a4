// The rotated peaks of every compiled kernel set against rotating every
// sub-step's point of the plain time loops, bit for bit: the points the
// kernels do not rotate must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "kernels/dispatch.h"
#include "tests/kernels/kernel_fixtures.h"
#include "tests/support/kernel_set_name.h"

namespace kernels {
namespace {

constexpr size_t kAngles = 180;

struct Angles {
  std::vector<double> c, s;
};

Angles angles() {
  Angles t;
  for (size_t a = 0; a < kAngles; ++a) {
    const double rad = static_cast<double>(a) * std::numbers::pi / 180.0;
    t.c.push_back(a == 90 ? 0.0 : std::cos(rad));
    t.s.push_back(a == 0 ? 0.0 : std::sin(rad));
  }
  return t;
}

// Both components' plain time loops (see lanes_test.cpp), every sub-step's
// point rotated to every angle.
std::vector<double> plainRotatedPeaks(const std::vector<double>& g1, const std::vector<double>& g2,
                                      const Oscillator& o, RecordEnd end, const Angles& t) {
  const auto n = static_cast<int64_t>(g1.size());
  auto sample = [&](const std::vector<double>& g, int64_t i) {
    return i <= n ? g[static_cast<size_t>(i - 1)] : 0.0;
  };
  auto start = [&](const std::vector<double>& g, int64_t m) {
    return end == RecordEnd::dropsToZero && m >= n ? 0.0 : sample(g, m);
  };
  const StepMatrices& c = o.m;
  double x[2] = {0.0, 0.0}, v[2] = {0.0, 0.0};
  std::vector<double> peaks(kAngles, 0.0);
  for (int64_t m = 1; m <= o.intervals; ++m) {
    for (int32_t k = 1; k <= o.nsub; ++k) {
      for (int j = 0; j < 2; ++j) {
        const std::vector<double>& g = j == 0 ? g1 : g2;
        const double da = (sample(g, m + 1) - start(g, m)) / o.nsub;
        const double a0 = (k - 1) * da + start(g, m), a1 = k * da + start(g, m);
        const double xn = ((c.a11 * x[j] + c.a12 * v[j]) - c.b11 * a0) - c.b12 * a1;
        const double vn = ((c.a21 * x[j] + c.a22 * v[j]) - c.b21 * a0) - c.b22 * a1;
        x[j] = xn, v[j] = vn;
      }
      for (size_t a = 0; a < kAngles; ++a)
        peaks[a] = std::max(peaks[a], std::fabs(x[0] * t.c[a] + x[1] * t.s[a]));
    }
  }
  return peaks;
}

class RotatedPeaks : public ::testing::TestWithParam<const KernelSet*> {
 protected:
  void SetUp() override {
    if (!runsHere(GetParam()->isa)) GTEST_SKIP() << GetParam()->name << " does not run on this processor";
  }
};

// Random pairs and lengths; the second component independent, the same, a
// multiple or zero (no interior: every point rotated); oscillators in any
// order, partial groups, both record ends.
TEST_P(RotatedPeaks, MatchRotatingEveryPoint) {
  std::mt19937_64 rng(17);
  const Angles t = angles();
  for (size_t n : {1u, 2u, 17u, 400u, 1999u}) {
    const std::vector<double> g1 = test::randomRecord(rng, n);
    const std::vector<double> other = test::randomRecord(rng, n);
    std::vector<double> twice = g1, zero(n, 0.0);
    for (double& e : twice) e *= -2.0;
    const std::vector<const std::vector<double>*> seconds = {&other, &g1, &twice, &zero};
    for (size_t w = 0; w < seconds.size(); ++w) {
      const std::vector<double>* g2 = seconds[w];
      for (RecordEnd end : {RecordEnd::fallsToZero, RecordEnd::dropsToZero}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " second " << w << " end " << static_cast<int>(end));
        const std::vector<Oscillator> osc =
            test::oscillators(rng, w == 0 ? 25 : 7, static_cast<int64_t>(n), 0.01, true);
        std::vector<double> peaks(osc.size() * kAngles, 0.0);
        GetParam()->rotatedPeaks({g1.data(), static_cast<int64_t>(n), end},
                                 {g2->data(), static_cast<int64_t>(n), end}, osc.data(), osc.size(),
                                 t.c.data(), t.s.data(), kAngles, peaks.data(), RotatedDetail::subStepEnds);
        for (size_t i = 0; i < osc.size(); ++i) {
          const std::vector<double> plain = plainRotatedPeaks(g1, *g2, osc[i], end, t);
          for (size_t a = 0; a < kAngles; ++a)
            ASSERT_EQ(peaks[i * kAngles + a], plain[a]) << "oscillator " << i << " angle " << a;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, RotatedPeaks,
                         ::testing::ValuesIn(compiledKernelSets().begin(), compiledKernelSets().end()),
                         [](const ::testing::TestParamInfo<const KernelSet*>& p) {
                           return std::string(p.param->name);
                         });

}  // namespace
}  // namespace kernels
