#include "groundsim/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace groundsim {
namespace {

constexpr double kTwoPiFourDigits = 6.283199787139893;  // 6.2832 in single precision, widened

struct SequenceCase {
  std::string name;
  double seed;
  std::vector<double> values;  // the first values returned, to the last bit
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// The draws from the integer -2147483648, computed apart from the program
// step by step in double arithmetic; their integers are -695681, -71774,
// -681127 and -136940.
const std::vector<double> kFromInt32Min = {-0.6956809982657433, -0.07177399854754185, -0.6811269985475974,
                                           -0.13693999854785943};

class RandomSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(RandomSequence, FirstValuesToTheLastBit) {
  auto p = std::make_unique<MotionProblem>();
  p->rnd = GetParam().seed;
  for (double expected : GetParam().values) EXPECT_EQ(nextRandom(*p), expected);
  EXPECT_EQ(p->rnd, GetParam().values.back());
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomSequence,
    ::testing::Values(
        SequenceCase{"SeedZero",
                     0.0,
                     {0.21132700145244598, 0.6537940014522974, 0.12220100145259494, 0.3473480014524739}},
        SequenceCase{"SeedHalf", 0.5, {0.711327001452446, 0.15379400145320687}},
        SequenceCase{"SeedWithFourDigits", 0.1234, {0.12272700145240378}},
        // Negative seeds follow the same steps; fractions are cut toward zero.
        SequenceCase{"NegativeSeed", -0.25, {-0.038672998547554016}},
        // Too large for 32 bits: the six-digit integer becomes -2147483648.
        SequenceCase{"SeedBeyond32Bits", 3000.0, kFromInt32Min},
        // A NaN (no rounding case takes it) and an infinity convert to -2147483648 as well, never to 0.
        SequenceCase{"NaNSeed", std::numeric_limits<double>::quiet_NaN(), kFromInt32Min},
        SequenceCase{"InfiniteSeed", std::numeric_limits<double>::infinity(), kFromInt32Min},
        SequenceCase{"NegativeInfiniteSeed", -std::numeric_limits<double>::infinity(), kFromInt32Min}),
    [](const auto& test) { return test.param.name; });

// The six-digit integers follow the full-period congruential sequence, and
// each value exceeds its integer / 1e6 by the single-precision increment's
// excess. Checked over one full period from each seed.
TEST(RandomSequence, FullPeriodSixDigitSequence) {
  constexpr int64_t kResidues = 1000000;
  for (double seed : {0.0, 0.5, 0.1234}) {
    auto p = std::make_unique<MotionProblem>();
    p->rnd = seed;
    int64_t m = std::llround(seed * 1e6);
    std::vector<bool> seen(kResidues, false);
    for (int64_t n = 0; n < kResidues; ++n) {
      const double u = nextRandom(*p);
      const int64_t next = (9821 * m + 211327) % kResidues;
      const int64_t got = std::llround(u * 1e6);
      ASSERT_EQ(got, next) << "seed " << seed << " draw " << n + 1;
      const double excess = u - static_cast<double>(got) / 1e6;
      ASSERT_GE(excess, 1.45e-9) << "seed " << seed << " draw " << n + 1;
      ASSERT_LE(excess, 1.46e-9) << "seed " << seed << " draw " << n + 1;
      ASSERT_FALSE(seen[static_cast<size_t>(got)])
          << "residue repeated before the full period, seed " << seed;
      seen[static_cast<size_t>(got)] = true;
      m = got;
    }
  }
}

// Phases consume one draw each, and a second motion continues the sequence.
TEST(DrawPhases, ConsecutiveMotionsContinueTheSequence) {
  auto p = std::make_unique<MotionProblem>();
  auto s = std::make_unique<MotionState>();
  p->rnd = 0.0;
  s->nfreq = 2;
  drawPhases(*p, *s);
  EXPECT_EQ(s->phk(1), 1.3278097705429204);
  EXPECT_EQ(s->phk(2), 0.6537940014522974 * kTwoPiFourDigits);
  drawPhases(*p, *s);
  EXPECT_EQ(s->phk(1), 0.12220100145259494 * kTwoPiFourDigits);
  EXPECT_EQ(s->phk(2), 0.3473480014524739 * kTwoPiFourDigits);
  EXPECT_EQ(p->rnd, 0.3473480014524739);
}

}  // namespace
}  // namespace groundsim
