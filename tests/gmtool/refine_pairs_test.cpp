// gmtool refine --components 2: a run's consecutive motions as pairs,
// matched in their RotD100 or RotD50 spectrum or each alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/correlation.h"
#include "analysis/rotd.h"
#include "analysis/spectrum.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"
#include "recordfiles/accres.h"
#include "tests/support/command_run.h"
#include "tests/support/csv_table.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CommandRun;
using testsupport::ScratchDir;

// The design-spectrum deck writes two motions: one pair.
constexpr const char* kPairDeck = "examples/groundsim/design-spectrum/DATA";

std::unique_ptr<ScratchDir> generated(const char* deck) {
  auto dir = std::make_unique<ScratchDir>();
  dir->write("DATA", testsupport::readSourceFile(deck));
  const testsupport::ProgramRun g = testsupport::runProgram(GROUNDSIM_EXE, *dir);
  EXPECT_EQ(g.status, 0) << g.stderrText;
  return dir;
}

TEST(RefinePairs, EachIsTwoSingleRefinementsBitForBitWithThePairReported) {
  const auto run = generated(kPairDeck);
  const CommandRun single = testsupport::runGmtool({"refine", "--out", "single"}, run->path());
  const CommandRun each = testsupport::runGmtool(
      {"refine", "--components", "2", "--measure", "each", "--out", "each"}, run->path());
  ASSERT_EQ(single.status, 0) << single.stderrText;
  ASSERT_EQ(each.status, single.status) << each.stderrText;
  EXPECT_EQ(run->read("each/ACCRES"), run->read("single/ACCRES"));
  const auto singleRows = testsupport::csvNamedRows(run->read("single/refine.csv").value_or(""));
  const auto eachRows = testsupport::csvNamedRows(run->read("each/refine.csv").value_or(""));
  ASSERT_EQ(eachRows.size(), 2u);
  for (size_t m = 0; m < 2; ++m) {
    for (const auto& [column, cell] : singleRows[m]) EXPECT_EQ(eachRows[m].at(column), cell) << column;
    EXPECT_EQ(eachRows[m].at("pair"), "1");
    EXPECT_EQ(eachRows[m].at("measure"), "each");
    // Each component matched alone leaves the pair's RotD100 above the
    // target: the largest rotated peak exceeds both components'.
    EXPECT_GT(std::stod(eachRows[m].at("after_pair_ratio_max")), 1.05);
  }
  EXPECT_EQ(eachRows[0].at("after_correlation"), eachRows[1].at("after_correlation"));
}

// The pair refined in its RotD100 spectrum, read back as written.
struct RefinedPair {
  std::unique_ptr<ScratchDir> run;
  CommandRun refine;
  std::vector<recordfiles::Motion> seeds, written;
  deckinspection::LoadedDeck deck;
};

const RefinedPair& rotd100Pair() {
  static const RefinedPair pair = [] {
    RefinedPair p;
    p.run = generated(kPairDeck);
    p.refine = testsupport::runGmtool(
        {"refine", "--components", "2", "--measure", "rotd100", "--tolerance", "10", "--jobs", "2"},
        p.run->path());
    p.deck = deckinspection::loadDeck(p.run->path() / "DATA");
    p.seeds = recordfiles::readAccres(p.run->path() / "ACCRES", p.deck.samplesPerMotion, p.deck.motions);
    p.written = recordfiles::readAccres(p.run->path() / "refined" / "ACCRES", p.deck.samplesPerMotion,
                                        p.deck.motions);
    return p;
  }();
  return pair;
}

std::vector<double> rotated(const recordfiles::Motion& a1, const recordfiles::Motion& a2, size_t deg) {
  const double rad = static_cast<double>(deg) * std::numbers::pi / 180.0;
  std::vector<double> r(a1.size());
  for (size_t i = 0; i < r.size(); ++i) r[i] = a1[i] * std::cos(rad) + a2[i] * std::sin(rad);
  return r;
}

TEST(RefinePairs, RotD100OfTheRotatedRecordsIsWithinTheToleranceAtEveryPeriod) {
  const RefinedPair& p = rotd100Pair();
  ASSERT_EQ(p.refine.status, 0) << p.refine.stderrText << p.refine.stdoutText;
  const double dt = p.deck.problem->dt, damping = p.deck.problem->damp(1);
  // The independent computation: the written records rotated at every angle,
  // each rotated record's own spectrum, the largest over the angles; at 200
  // periods a decade over the band refine chose (the deck's grid range).
  const std::vector<double> periods =
      analysis::logSpacedPeriods(p.deck.problem->tper(1), p.deck.problem->tper(p.deck.problem->nper), 200);
  std::vector<double> rotd100(periods.size(), 0.0);
  for (size_t a = 0; a < analysis::kRotationAngles; ++a) {
    const auto s = analysis::responseSpectrum(rotated(p.written[0], p.written[1], a), dt, periods, damping);
    for (size_t j = 0; j < periods.size(); ++j) rotd100[j] = std::max(rotd100[j], s[j].psa);
  }
  const std::vector<double> target = deckinspection::targetPsa(p.deck, periods);
  double lowest = 2.0, highest = 0.0;
  for (size_t j = 0; j < periods.size(); ++j) {
    const double ratio = rotd100[j] / (target[j] * deckinspection::kDeckGravity);
    lowest = std::min(lowest, ratio), highest = std::max(highest, ratio);
    EXPECT_NEAR(ratio, 1.0, 0.10 + 1e-6) << periods[j];
  }
  const auto rows = testsupport::csvNamedRows(p.run->read("refined/refine.csv").value_or(""));
  ASSERT_EQ(rows.size(), 2u);
  // The reported extremes are the true ones: no grid figure lies beyond them.
  EXPECT_LE(std::stod(rows[0].at("after_pair_ratio_min")), lowest + 1e-5);
  EXPECT_GE(std::stod(rows[0].at("after_pair_ratio_max")), highest - 1e-5);
  for (const auto& row : rows) {
    EXPECT_EQ(row.at("measure"), "rotd100");
    EXPECT_EQ(row.at("pair_converged"), "yes");
    EXPECT_EQ(row.at("converged"), "yes");
  }
}

TEST(RefinePairs, KeepsTheComponentsRatioTheirRestAndReportsTheCorrelation) {
  const RefinedPair& p = rotd100Pair();
  const double dt = p.deck.problem->dt, damping = p.deck.problem->damp(1);
  const std::vector<double> periods =
      analysis::logSpacedPeriods(p.deck.problem->tper(1), p.deck.problem->tper(p.deck.problem->nper), 20);
  const auto b1 = analysis::responseSpectrum(p.seeds[0], dt, periods, damping);
  const auto b2 = analysis::responseSpectrum(p.seeds[1], dt, periods, damping);
  const auto a1 = analysis::responseSpectrum(p.written[0], dt, periods, damping);
  const auto a2 = analysis::responseSpectrum(p.written[1], dt, periods, damping);
  // The direct step holds each component's share of the pair by soft rows,
  // weakened where the pair stalls, so the ratio of their spectra is kept
  // loosely: on the benchmark's 40 pairs it moves by at most 0.29 at 5 % and
  // 0.43 at 10 %; here by about a quarter at most (with the rows weakened
  // without a floor, one benchmark pair's moved by 0.47).
  for (size_t j = 0; j < periods.size(); ++j)
    EXPECT_NEAR((a1[j].sd / a2[j].sd) / (b1[j].sd / b2[j].sd), 1.0, 0.30) << periods[j];
  for (const recordfiles::Motion& m : p.written) {
    EXPECT_EQ(m.front(), 0.0);
    EXPECT_EQ(m.back(), 0.0);
  }
  const analysis::ComponentCorrelation after =
      analysis::componentCorrelation({p.written[0], dt}, {p.written[1], dt}, deckinspection::kDeckGravity);
  const auto rows = testsupport::csvNamedRows(p.run->read("refined/refine.csv").value_or(""));
  EXPECT_NEAR(std::stod(rows[0].at("after_correlation")), after.whole, 1e-5);
  EXPECT_LE(std::fabs(after.whole), 0.16);
  EXPECT_EQ(rows[0].at("correlation_exceeded"), "no");
}

TEST(RefinePairs, ACorrelationAboveTheLimitIsFlaggedWithExitOne) {
  const auto run = generated(kPairDeck);
  const CommandRun r = testsupport::runGmtool(
      {"refine", "--components", "2", "--measure", "each", "--correlation-limit", "1e-9"}, run->path());
  EXPECT_EQ(r.status, 1) << r.stderrText;
  EXPECT_NE(r.stderrText.find("pair 1 (motions 1 and 2): the components' correlation"), std::string::npos)
      << r.stderrText;
  EXPECT_NE(r.stderrText.find("exceeds the limit 1e-09"), std::string::npos) << r.stderrText;
  EXPECT_EQ(testsupport::csvNamedRows(run->read("refined/refine.csv").value_or(""))
                .at(0)
                .at("correlation_exceeded"),
            "yes");
}

TEST(RefinePairs, BadInputIsRefusedAndNothingIsWritten) {
  const auto pair = generated(kPairDeck);
  const auto five = generated("examples/refine/DATA");
  // Recorded components on different clocks or of different lengths.
  ScratchDir files;
  std::string target = "period_s,psa_g\n0.02,0.5\n10,0.5\n";
  files.write("target.csv", target);
  std::string a, b, shortB;
  for (int i = 0; i < 400; ++i) {
    const std::string v = std::to_string(std::sin(0.3 * i) * 0.1);
    a += std::to_string(0.01 * i) + "," + v + "\n";
    b += std::to_string(0.02 * i) + "," + v + "\n";
    if (i < 399) shortB += std::to_string(0.01 * i) + "," + v + "\n";
  }
  files.write("a.csv", a);
  files.write("b.csv", b);
  files.write("short.csv", shortB);
  struct Case {
    const ScratchDir* dir;
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {five.get(), {"--components", "2"}, "--components 2: 5 motions"},
      {pair.get(), {"--measure", "rotd100"}, "--measure goes with --components 2"},
      {pair.get(), {"--components", "3"}, "give 2, not 3"},
      {pair.get(), {"--components", "2", "--measure", "rotd"}, "rotd is not one of rotd100, rotd50, each"},
      {pair.get(),
       {"--components", "2", "--correlation-limit", "0"},
       "--correlation-limit must lie in (0, 1]"},
      {&files,
       {"--records", "a.csv", "b.csv", "--units", "g", "--target", "target.csv", "--out", "refined",
        "--components", "2"},
       "pair 1 (motions 1 and 2) of a.csv and b.csv: the components differ in time step"},
      {&files,
       {"--records", "a.csv", "short.csv", "--units", "g", "--target", "target.csv", "--out", "refined",
        "--components", "2"},
       "the components differ in length: H1 400 samples, H2 399 samples"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"refine"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandRun r = testsupport::runGmtool(args, c.dir->path());
    EXPECT_EQ(r.status, 2) << c.says << ": " << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << c.says << ": " << r.stderrText;
    EXPECT_FALSE(fs::exists(c.dir->path() / "refined")) << c.says;
  }
}

}  // namespace
