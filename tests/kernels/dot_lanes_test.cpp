// Every compiled kernel set's dot products against a plain loop of the
// order dot_lanes.h states (two pairs of partial sums, as 2-double packets
// take them), bit for bit: lengths around every case of that order, offsets
// of every alignment, terms of different lengths in one call (the ones
// formed side by side run on after the shortest ends), and signed zeros.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "tests/support/kernel_set_name.h"

namespace kernels {
namespace {

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

// Pairs r0 and r1, started from the first two pairs, take every second pair
// in turn; then r0 + r1, the pair left over, the pair's two halves, and an
// odd last product.
double plainDot(const DotTerm& t) {
  const size_t n = t.n;
  if (n == 0) return 0.0;
  const auto p = [&](size_t k) { return t.a[k] * t.b[k]; };
  if (n < 2) return p(0);
  double r0[2] = {p(0), p(1)};
  if (n >= 4) {
    double r1[2] = {p(2), p(3)};
    const size_t end2 = n / 4 * 4;
    for (size_t k = 4; k < end2; k += 4) {
      r0[0] = r0[0] + p(k), r0[1] = r0[1] + p(k + 1);
      r1[0] = r1[0] + p(k + 2), r1[1] = r1[1] + p(k + 3);
    }
    r0[0] = r0[0] + r1[0], r0[1] = r0[1] + r1[1];
    if (n / 2 * 2 > end2) r0[0] = r0[0] + p(end2), r0[1] = r0[1] + p(end2 + 1);
  }
  double r = r0[0] + r0[1];
  if (n % 2 == 1) r = r + p(n - 1);
  return r;
}

class DotLanes : public ::testing::TestWithParam<const KernelSet*> {
 protected:
  void SetUp() override {
    if (!runsHere(GetParam()->isa)) GTEST_SKIP() << GetParam()->name << " does not run on this processor";
  }
};

std::vector<double> randomValues(std::mt19937_64& rng, size_t n) {
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = normal(rng) * std::pow(10.0, normal(rng));
  return v;
}

TEST_P(DotLanes, EveryLengthAndOffsetAsThePlainOrder) {
  const ForcedKernels forced(*GetParam());
  std::mt19937_64 rng(11);
  const std::vector<double> a = randomValues(rng, 600), b = randomValues(rng, 600);
  std::vector<DotTerm> terms;
  for (size_t n = 0; n <= 70; ++n)
    for (size_t offset = 0; offset < 4; ++offset)
      terms.push_back({a.data() + offset, b.data() + 3 - offset, n});
  // Neighbours of very different lengths, as rows meet wavelets of other periods.
  std::uniform_int_distribution<size_t> length(0, 590), shift(0, 9);
  for (int i = 0; i < 400; ++i) terms.push_back({a.data() + shift(rng), b.data() + shift(rng), length(rng)});
  std::vector<double> out(terms.size());
  dotProducts(terms, out);
  for (size_t i = 0; i < terms.size(); ++i)
    ASSERT_EQ(bits(out[i]), bits(plainDot(terms[i]))) << "term " << i << ", n = " << terms[i].n;
  // One at a time, the same sums.
  for (size_t i = 0; i < terms.size(); i += 37) {
    double one = 1.0;
    dotProducts({&terms[i], 1}, {&one, 1});
    ASSERT_EQ(bits(one), bits(out[i])) << "term " << i;
  }
}

TEST_P(DotLanes, SignedZerosAsThePlainOrder) {
  const ForcedKernels forced(*GetParam());
  const std::vector<double> neg(9, -0.0), pos(9, 1.0);
  for (size_t n = 1; n <= 9; ++n) {
    const DotTerm t{neg.data(), pos.data(), n};
    double out = 1.0;
    dotProducts({&t, 1}, {&out, 1});
    EXPECT_EQ(bits(out), bits(plainDot(t))) << "n = " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(EverySet, DotLanes,
                         ::testing::ValuesIn(compiledKernelSets().begin(), compiledKernelSets().end()),
                         [](const auto& p) { return std::string(p.param->name); });

}  // namespace
}  // namespace kernels
