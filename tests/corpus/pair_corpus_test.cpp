// The corpus of pairs: its variety, its determinism, and a small slice of it
// written and run through the pair harness, whose own check must confirm
// every pair the matcher calls converged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "corpus_index.h"
#include "corpus_pair_run.h"
#include "corpus_problem.h"
#include "corpus_writer.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using corpus::CorpusProblem;

TEST(PairProblems, AreGroundsimPairsOfTheCorpusVariety) {
  const std::vector<CorpusProblem> pairs = corpus::pairProblems();
  ASSERT_GE(pairs.size(), 200u);
  std::set<std::string> families, envelopes;
  std::set<double> dampings, steps, factors;
  for (const CorpusProblem& c : pairs) {
    SCOPED_TRACE("pair " + std::to_string(c.id));
    EXPECT_EQ(c.components, 2);
    EXPECT_EQ(c.seed, corpus::SeedSource::groundsim);
    EXPECT_NE(c.problemToml.find("\ncount = 2\n"), std::string::npos);
    EXPECT_LE(c.duration, corpus::kPairLongest);
    EXPECT_GE(c.bandLo, 4.0 * c.dt - 1e-12);
    families.insert(c.family.substr(0, c.family.starts_with("ec8-") ? 5 : std::string::npos));
    envelopes.insert(c.envelope);
    dampings.insert(c.damping);
    steps.insert(c.dt);
    factors.insert(c.seedFactor);
  }
  EXPECT_EQ(families, (std::set<std::string>{"asce7", "ec8-1", "ec8-2", "soft-soil", "uniform-hazard"}));
  EXPECT_EQ(envelopes.size(), 4u);
  EXPECT_EQ(dampings, (std::set<double>{0.02, 0.05, 0.10}));
  EXPECT_EQ(steps, (std::set<double>{0.005, 0.01, 0.02}));
  EXPECT_EQ(factors, (std::set<double>{0.5, 1.0, 2.0}));
}

TEST(PairProblems, AreFixedBySeed) {
  const std::vector<CorpusProblem> a = corpus::pairProblems(), b = corpus::pairProblems();
  EXPECT_EQ(corpus::indexText(a), corpus::indexText(b));
  const std::vector<CorpusProblem> other = corpus::pairProblems(nullptr, 7);
  EXPECT_NE(corpus::indexText(a), corpus::indexText(other));
  // The single corpus is drawn from its own default seed, unchanged by the pairs.
  EXPECT_NE(corpus::indexText(a), corpus::indexText(corpus::corpusProblems()));
}

class PairCorpusSlice : public ::testing::Test {
 protected:
  testsupport::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

// The shortest pair of each seed factor with a band to 3 s at most: quick,
// and the well and badly scaled seeds each taken.
std::vector<CorpusProblem> slice() {
  std::vector<CorpusProblem> picked;
  const std::vector<CorpusProblem> all = corpus::pairProblems();
  for (const double factor : {1.0, 0.5, 2.0}) {
    const CorpusProblem* best = nullptr;
    for (const CorpusProblem& c : all)
      if (c.seedFactor == factor && c.bandHi <= 3.0 &&
          (!best || c.duration / c.dt < best->duration / best->dt))
        best = &c;
    picked.push_back(*best);
  }
  return picked;
}

TEST_F(PairCorpusSlice, IsWrittenRunAndConfirmedByTheRotation) {
  const std::vector<CorpusProblem> pairs = slice();
  corpus::writeCorpus(dir_, pairs, CORPUS_EL_CENTRO_AT2);
  EXPECT_TRUE(fs::exists(dir_ / corpus::kPairIndexFile));
  const std::vector<CorpusProblem> read = corpus::readIndex(dir_, 2);
  EXPECT_EQ(corpus::indexText(read), corpus::indexText(pairs));
  for (const CorpusProblem& c : read) {
    SCOPED_TRACE("pair " + std::to_string(c.id));
    ASSERT_TRUE(fs::exists(dir_ / corpus::problemFolder(c.id) / corpus::kSecondSeedFile));
    const corpus::PairOutcome o = corpus::runPair(dir_, c);
    EXPECT_EQ(o.samples, static_cast<size_t>(std::lround(c.duration / c.dt)) + 1);
    // Two motions of one run, not one record twice (a short record's sample
    // correlation can reach 0.4 although the phases are independent).
    EXPECT_LT(std::fabs(o.before.whole), 0.9);
    // groundsim's pairs follow the target, so the factor undoes the corpus's own.
    EXPECT_NEAR(o.scale * c.seedFactor, 1.0, 0.3);
    EXPECT_TRUE(o.calledConverged);
    EXPECT_TRUE(o.within) << o.lowest.ratio << " @ " << o.lowest.period << " s, " << o.highest.ratio << " @ "
                          << o.highest.period << " s";
    // The rotation reads the matcher's extremes too, so it finds no less misfit than the matcher.
    EXPECT_GE(std::max(1.0 - o.lowest.ratio, o.highest.ratio - 1.0), o.worst - 1e-4);
    for (const double t : {o.lowest.period, o.highest.period})
      EXPECT_TRUE(t >= c.bandLo && t <= c.bandHi) << t;
    EXPECT_LE(std::fabs(o.after.whole), corpus::kCorrelationLimit);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(o.firstSample[k], 0.0);
      EXPECT_EQ(o.lastSample[k], 0.0);
      EXPECT_LT(std::fabs(o.refined[k].vEnd), 0.01);
    }
  }
}

}  // namespace
