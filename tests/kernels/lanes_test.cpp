// Every compiled kernel set against the plain one-oscillator and
// one-sinusoid loops, bit for bit, on the benchmark records and on random
// ones. The plain loops read the ground as a zero-padded record and add each
// sinusoid to every sample before the next, with no splitting or lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "tests/kernels/kernel_fixtures.h"
#include "tests/support/kernel_set_name.h"

namespace kernels {
namespace {

using test::oscillators;
using test::randomRecord;

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

std::vector<double> readRecord(const std::string& name, double scale) {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/bench/data/" + name);
  std::vector<double> values;
  std::string line;
  while (std::getline(in, line)) {
    double v = 0.0;
    if (std::from_chars(line.data(), line.data() + line.size(), v).ec == std::errc())
      values.push_back(v * scale);
  }
  return values;
}

// The plain time loop of one oscillator. Interval m starts at sample m,
// or at zero from the last sample on when the record drops to zero there.
Peak plainPeak(const std::vector<double>& g, const Oscillator& o, RecordEnd end) {
  const auto n = static_cast<int64_t>(g.size());
  auto sample = [&](int64_t i) { return i <= n ? g[static_cast<size_t>(i - 1)] : 0.0; };
  auto start = [&](int64_t m) { return end == RecordEnd::dropsToZero && m >= n ? 0.0 : sample(m); };
  const StepMatrices& c = o.m;
  double x = 0.0, v = 0.0;
  Peak p{0.0, 0};
  int64_t step = 0;
  for (int64_t m = 1; m <= o.intervals; ++m) {
    const double da = (sample(m + 1) - start(m)) / o.nsub;
    for (int32_t k = 1; k <= o.nsub; ++k) {
      const double a0 = (k - 1) * da + start(m), a1 = k * da + start(m);
      const double xn = ((c.a11 * x + c.a12 * v) - c.b11 * a0) - c.b12 * a1;
      const double vn = ((c.a21 * x + c.a22 * v) - c.b21 * a0) - c.b22 * a1;
      ++step;
      if (std::fabs(xn) > std::fabs(p.value)) p = {xn, step};
      x = xn, v = vn;
    }
  }
  return p;
}

class EachKernelSet : public ::testing::TestWithParam<const KernelSet*> {
 protected:
  void SetUp() override {
    if (!runsHere(GetParam()->isa)) GTEST_SKIP() << GetParam()->name << " does not run on this processor";
  }
};

void expectSamePeaks(const KernelSet& set, const std::vector<double>& g, const std::vector<Oscillator>& osc,
                     RecordEnd end = RecordEnd::fallsToZero) {
  std::vector<Peak> lanes(osc.size()), tracked(osc.size());
  const Ground ground{g.data(), static_cast<int64_t>(g.size()), end};
  set.peakResponses(ground, osc.data(), osc.size(), lanes.data(), PeakDetail::value);
  set.peakResponses(ground, osc.data(), osc.size(), tracked.data(), PeakDetail::valueAndStep);
  for (size_t i = 0; i < osc.size(); ++i) {
    const Peak plain = plainPeak(g, osc[i], end);
    ASSERT_EQ(bits(lanes[i].value), bits(plain.value))
        << "oscillator " << i << ": " << lanes[i].value << " vs " << plain.value;
    ASSERT_EQ(bits(tracked[i].value), bits(plain.value)) << "oscillator " << i;
    ASSERT_EQ(tracked[i].step, plain.step) << "oscillator " << i;
  }
}

TEST_P(EachKernelSet, PeaksOfBenchmarkRecordsMatchPlainLoop) {
  std::mt19937_64 rng(11);
  for (const auto& [name, scale] :
       {std::pair{"synthetic_8000_dt0p01.txt", 1.0}, {"elcentro1940_ns_ielc180_g.txt", 981.0}}) {
    SCOPED_TRACE(name);
    const std::vector<double> g = readRecord(name, scale);
    ASSERT_GT(g.size(), 1000u);
    expectSamePeaks(*GetParam(), g, oscillators(rng, 70, static_cast<int64_t>(g.size()), 0.01, false));
  }
}

// Random records and lengths, oscillators in any order (groups of one and
// partial groups), loops ending before, at and after the record's end, the
// record falling or dropping to zero after its last sample.
TEST_P(EachKernelSet, PeaksOfRandomRecordsMatchPlainLoop) {
  std::mt19937_64 rng(7);
  for (size_t n : {1u, 2u, 3u, 17u, 400u, 1999u}) {
    SCOPED_TRACE(n);
    const std::vector<double> g = randomRecord(rng, n);
    std::vector<Oscillator> osc = oscillators(rng, 45, static_cast<int64_t>(n), 0.01, true);
    for (int64_t end :
         {int64_t{1}, static_cast<int64_t>(n) - 1, static_cast<int64_t>(n), static_cast<int64_t>(n) + 1}) {
      Oscillator o = osc[static_cast<size_t>(end) % osc.size()];
      o.intervals = std::max<int64_t>(end, 1);
      osc.push_back(o);
    }
    Oscillator still = osc.front();  // no sub-steps at all: never leaves rest
    still.nsub = 0;
    osc.push_back(still);
    for (RecordEnd end : {RecordEnd::fallsToZero, RecordEnd::dropsToZero}) {
      SCOPED_TRACE(end == RecordEnd::fallsToZero ? "falls to zero" : "drops to zero");
      expectSamePeaks(*GetParam(), g, osc, end);
    }
  }
}

TEST_P(EachKernelSet, RecordOfZerosLeavesPeaksAtZeroStepZero) {
  std::mt19937_64 rng(3);
  const std::vector<double> g(300, 0.0);
  const std::vector<Oscillator> osc = oscillators(rng, 20, 300, 0.01, false);
  std::vector<Peak> peaks(osc.size(), Peak{1.0, 9});
  GetParam()->peakResponses({g.data(), 300}, osc.data(), osc.size(), peaks.data(), PeakDetail::valueAndStep);
  for (const Peak& p : peaks) EXPECT_TRUE(p.value == 0.0 && p.step == 0);
}

// The plain sum: each sinusoid into every sample before the next one.
void plainSum(std::vector<double>& out, const std::vector<Sinusoid>& w) {
  for (const Sinusoid& c0 : w) {
    double s = c0.s, c = c0.c;
    for (size_t i = 0; i < out.size(); ++i) {
      if (i > 0) {
        const double sNew = s * c0.ct + c * c0.st;
        c = c * c0.ct - s * c0.st;
        s = sNew;
      }
      out[i] = c0.a * s + out[i];
    }
  }
}

TEST_P(EachKernelSet, SinusoidSumsMatchOneAtATime) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (size_t count : {1u, 3u, 16u, 33u, 65u, 200u}) {
    for (size_t n : {0u, 1u, 2u, 31u, 32u, 33u, 5000u}) {
      SCOPED_TRACE(std::to_string(count) + " sinusoids, " + std::to_string(n) + " samples");
      std::vector<Sinusoid> w;
      for (size_t j = 0; j < count; ++j) {
        const double theta = 0.01 * 6.0 * std::pow(1.1, static_cast<double>(j)), phi = 6.283 * unit(rng);
        w.push_back({10.0 * unit(rng), std::sin(theta + phi), std::cos(theta + phi), std::sin(theta),
                     std::cos(theta)});
      }
      std::vector<double> start(n);
      for (double& x : start) x = unit(rng) - 0.5;
      std::vector<double> lanes = start, plain = start;
      GetParam()->addSinusoids(lanes.data(), n, w.data(), w.size());
      plainSum(plain, w);
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(bits(lanes[i]), bits(plain[i])) << "sample " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EachKernelSet,
                         ::testing::ValuesIn(compiledKernelSets().begin(), compiledKernelSets().end()),
                         [](const ::testing::TestParamInfo<const KernelSet*>& p) {
                           return std::string(p.param->name);
                         });

TEST(KernelDispatch, ChoosesTheWidestSetThatRunsHere) {
  const KernelSet& active = activeKernels();
  EXPECT_TRUE(runsHere(active.isa));
  for (const KernelSet* set : compiledKernelSets()) {
    if (runsHere(set->isa)) {
      EXPECT_LE(static_cast<int>(set->isa), static_cast<int>(active.isa)) << set->name;
    }
  }
  EXPECT_TRUE(runsHere(Isa::sse2));
  std::cout << "[ kernels ] active: " << active.name << "\n";
}

TEST(KernelDispatch, ForcingReplacesAndRestores) {
  const KernelSet* before = &activeKernels();
  {
    ForcedKernels forced(kSse2Kernels);
    EXPECT_EQ(&activeKernels(), &kSse2Kernels);
  }
  EXPECT_EQ(&activeKernels(), before);
}

}  // namespace
}  // namespace kernels
