// The matching corpus: its variety, its determinism, the seed resampling, and
// a small slice of it written and run through the harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "corpus_character.h"
#include "corpus_index.h"
#include "corpus_problem.h"
#include "corpus_run.h"
#include "corpus_writer.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using corpus::CorpusProblem;
using corpus::SeedSource;

TEST(CorpusProblems, CoverTheVarietyOfEngineersProblems) {
  const std::vector<CorpusProblem> problems = corpus::corpusProblems();
  ASSERT_GE(problems.size(), 200u);
  std::set<std::string> families, envelopes, seeds;
  std::set<double> dampings, steps;
  double shortest = 1e9, longest = 0.0;
  bool reference = false, long8001 = false;
  for (const CorpusProblem& c : problems) {
    families.insert(c.family);
    envelopes.insert(c.envelope);
    seeds.insert(c.seed == SeedSource::elCentro ? "el-centro" : "groundsim x" + std::to_string(c.seedFactor));
    dampings.insert(c.damping);
    steps.insert(c.dt);
    shortest = std::min(shortest, c.bandLo);
    longest = std::max(longest, c.bandHi);
    EXPECT_GE(c.bandLo, 4.0 * c.dt - 1e-12) << "problem " << c.id << ": band below 4 dt";
    EXPECT_TRUE(c.duration >= 10.0 && c.duration <= 60.0) << "problem " << c.id;
    reference = reference || (c.dt == 0.01 && c.duration == 20.0);
    long8001 = long8001 || (c.dt == 0.005 && c.duration == 40.0);
  }
  for (const char* f : {"asce7", "soft-soil", "uniform-hazard"}) EXPECT_TRUE(families.contains(f)) << f;
  for (const char* type : {"ec8-1", "ec8-2"})
    for (const char* ground : {"A", "B", "C", "D", "E"})
      EXPECT_TRUE(families.contains(std::string(type) + "-" + ground)) << type << ground;
  EXPECT_EQ(envelopes.size(), 4u);
  EXPECT_EQ(seeds.size(), 4u);  // groundsim x1, x0.5, x2 and El Centro
  EXPECT_EQ(dampings, (std::set<double>{0.02, 0.05, 0.10}));
  EXPECT_EQ(steps, (std::set<double>{0.005, 0.01, 0.02}));
  EXPECT_EQ(shortest, 0.02);
  EXPECT_EQ(longest, 10.0);
  EXPECT_TRUE(reference && long8001) << "the 2001- and 8001-sample timing cases";
}

TEST(CorpusProblems, AreTheSameOnEveryCall) {
  const std::vector<CorpusProblem> a = corpus::corpusProblems(), b = corpus::corpusProblems();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(a[i].problemToml, b[i].problemToml) << "problem " << a[i].id;
  EXPECT_EQ(corpus::indexText(a), corpus::indexText(b));
}

analysis::RecordMeasures character(double pga, double arias, double d5_95, double pgvPerPga) {
  analysis::RecordMeasures m{};
  m.pga = pga, m.arias = arias, m.d5_95 = d5_95, m.pgvPerPga = pgvPerPga;
  return m;
}

// Each goal's limit, and its unit: a share of the measure, or seconds of duration.
TEST(CorpusCharacter, KeepsEachMeasureWithinItsGoal) {
  const analysis::RecordMeasures before = character(200.0, 1.0, 10.0, 0.1);
  struct Case {
    const char* what;
    analysis::RecordMeasures after;
    std::array<bool, 4> kept;  // PGA, Arias, D5-95, PGV/PGA
  };
  const Case cases[] = {
      {"unchanged", before, {true, true, true, true}},
      {"just inside", character(219.0, 0.86, 10.99, 0.114), {true, true, true, true}},
      {"just outside", character(179.0, 1.16, 8.99, 0.084), {false, false, false, false}},
      // A share of the duration would read 15 % (1.5 s) as within 100 %.
      {"duration by more than 1 s", character(200.0, 1.0, 11.5, 0.1), {true, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t m = 0; m < corpus::kCharacterMeasures.size(); ++m)
      EXPECT_EQ(corpus::kept(corpus::kCharacterMeasures[m], c.after, before), c.kept[m])
          << corpus::kCharacterMeasures[m].name;
    const bool all = std::ranges::all_of(c.kept, std::identity{});
    EXPECT_EQ(corpus::characterKept(c.after, before), all);
  }
}

TEST(CorpusSeeds, ResampleBetweenSteps) {
  const std::vector<double> acc{1.0, 3.0, -1.0};
  struct Case {
    double from, to;
    size_t samples;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {0.01, 0.01, 4, {1.0, 3.0, -1.0, 0.0}},              // same step, zero past the end
      {0.01, 0.005, 6, {1.0, 2.0, 3.0, 1.0, -1.0, -0.5}},  // halfway values, ramping to rest past the end
      {0.01, 0.0025, 4, {1.0, 1.5, 2.0, 2.5}},             // quarter steps
      {0.01, 0.02, 3, {1.0, -1.0, 0.0}},                   // every second sample
  };
  for (const Case& c : cases) EXPECT_EQ(corpus::resampled(acc, c.from, c.to, c.samples), c.expected) << c.to;
}

class CorpusSlice : public ::testing::Test {
 protected:
  testsupport::ScratchDir scratch_;
  const fs::path dir_ = scratch_.path();
};

// The shortest problem of each seed kind: quick, and every seed path taken.
std::vector<CorpusProblem> slice() {
  std::vector<CorpusProblem> picked;
  const std::vector<CorpusProblem> all = corpus::corpusProblems();
  for (const double factor : {1.0, 0.5, 2.0})
    for (const SeedSource source : {SeedSource::groundsim, SeedSource::elCentro}) {
      if (source == SeedSource::elCentro && factor != 1.0) continue;
      const CorpusProblem* best = nullptr;
      for (const CorpusProblem& c : all)
        if (c.seed == source && c.seedFactor == factor && c.bandHi <= 3.0 &&
            (!best || c.duration / c.dt < best->duration / best->dt))
          best = &c;
      picked.push_back(*best);
    }
  return picked;
}

TEST_F(CorpusSlice, IsWrittenReadBackAndMeasured) {
  const std::vector<CorpusProblem> problems = slice();
  corpus::writeCorpus(dir_, problems, CORPUS_EL_CENTRO_AT2);
  const std::vector<CorpusProblem> read = corpus::readIndex(dir_);
  EXPECT_EQ(corpus::indexText(read), corpus::indexText(problems));
  for (const CorpusProblem& c : read) {
    SCOPED_TRACE("problem " + std::to_string(c.id));
    const corpus::Outcome o = corpus::runProblem(dir_, c);
    EXPECT_EQ(o.samples, c.seed == SeedSource::elCentro
                             ? static_cast<size_t>(std::lround(40.0 / c.dt)) + 1
                             : static_cast<size_t>(std::lround(c.duration / c.dt)) + 1);
    // groundsim's motions already follow the target, so the factor undoes the corpus's own.
    if (c.seed == SeedSource::groundsim) {
      EXPECT_NEAR(o.scale * c.seedFactor, 1.0, 0.25);
    }
    EXPECT_TRUE(o.lowest.ratio > 0.5 && o.lowest.ratio <= o.highest.ratio && o.highest.ratio < 2.0);
    for (const double t : {o.lowest.period, o.highest.period})
      EXPECT_TRUE(t >= c.bandLo && t <= c.bandHi) << t;
    EXPECT_EQ(o.within, o.lowest.ratio >= 0.95 && o.highest.ratio <= 1.05);
    EXPECT_GT(o.seed.pga, 0.0);
    EXPECT_GT(o.refined.arias, 0.0);
    EXPECT_GE(o.seconds, 0.0);
    // The seed the matching starts from: the scaled one, brought to rest.
    EXPECT_LT(std::abs(o.seedAtRest.vEnd), 1e-6 * o.seedAtRest.pgv);
    EXPECT_LT(std::abs(o.seedAtRest.dEnd), 1e-6 * o.seedAtRest.pgd);
    EXPECT_NEAR(o.seedAtRest.pga / o.seed.pga, 1.0, 0.2);
  }
}

}  // namespace
