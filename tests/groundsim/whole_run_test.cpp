// Whole runs of the built groundsim on small decks whose "ACCRES" was derived
// by the independent reference model in tests/groundsim/reference.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "groundsim/driver.h"
#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"

namespace {

struct DeckCase {
  std::string name;        // tests/groundsim/decks/<name>.DATA and .ACCRES
  int status;              // expected exit status
  std::string stderrText;  // expected standard error
};

const std::vector<DeckCase> kDecks = {
    // Generated grid, target points, density from the target, trapezoid
    // envelope with the default rise, three cycles, two motions.
    {"generated-grid", 0, ""},
    // Listed grid, listed densities with an override and a range factor,
    // power rise with exponential decay, two cycles.
    {"listed-grid", 0, ""},
    // Density points, difference-of-exponentials envelope, one cycle, no target.
    {"density-points", 0, ""},
    // First problem too long for the record, second one keeps its target.
    {"abandoned-first", 0, ""},
    // Periods of 0.02 - 0.08 s: oscillator tails longer than the record check allows.
    {"short-periods", 0, ""},
    // Comma-ended fields, a negative seed, a duration with a cut fraction of a
    // step and an envelope case below 1; lines end in line feed only.
    {"odd-fields", 0, ""},
    // Envelope case above 4: trapezoid without the default rise time.
    {"case-seven", 0, ""},
    // No motions: nothing written.
    {"no-motions", 0, ""},
    // A target that does not cover the grid: stop with code 1.
    {"target-short", 1, "1\r\n"},
    // A NaN seed: the draws start from the integer -2147483648; two motions.
    {"nan-seed", 0, ""},
};

void PrintTo(const DeckCase& c, std::ostream* os) { *os << c.name; }

std::string deckPath(const DeckCase& c, const char* ext) { return "tests/groundsim/decks/" + c.name + ext; }

// Names the first line where two record files part, so a failure is readable.
std::string firstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool ha = static_cast<bool>(std::getline(a, la));
    bool hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "files equal";
    if (!ha || !hb || la != lb) {
      return "line " + std::to_string(line) + ": expected [" + (ha ? la : "<end>") + "] got [" +
             (hb ? lb : "<end>") + "]";
    }
  }
}

struct RunResult {
  testsupport::ProgramRun run;
  std::optional<std::string> accres;
};

RunResult runDeckText(const std::string& deck) {
  testsupport::ScratchDir dir;
  dir.write("DATA", deck);
  RunResult r{testsupport::runProgram(GROUNDSIM_EXE, dir), std::nullopt};
  r.accres = dir.read("ACCRES");
  return r;
}

RunResult runDeck(const DeckCase& c) {
  return runDeckText(testsupport::readSourceFile(deckPath(c, ".DATA")));
}

// The same deck from a deeper directory of a longer name, with every byte
// malloc hands out or takes back overwritten: a read of uninitialised memory
// or a dependence on the directory changes the bytes.
RunResult runDeckElsewhere(const DeckCase& c) {
  const testsupport::ScratchDir base;
  const std::filesystem::path dir = base.path() / "a" / "deeper directory" / "of a longer name";
  std::filesystem::create_directories(dir);
  {
    std::ofstream deck(dir / "DATA", std::ios::binary);
    deck << testsupport::readSourceFile(deckPath(c, ".DATA"));
  }
  testsupport::Faults faults;
  faults.environment = {{"MALLOC_PERTURB_", "165"}};
  RunResult r{testsupport::runWithFaults(GROUNDSIM_EXE, dir, "/dev/null", faults), std::nullopt};
  std::ifstream in(dir / "ACCRES", std::ios::binary);
  if (in) r.accres = std::string(std::istreambuf_iterator<char>(in), {});
  return r;
}

class WholeRun : public ::testing::TestWithParam<DeckCase> {};

TEST_P(WholeRun, MatchesReferenceOutput) {
  const DeckCase& c = GetParam();
  const std::string expected = testsupport::readSourceFile(deckPath(c, ".ACCRES"));
  RunResult r = runDeck(c);
  EXPECT_EQ(r.run.status, c.status);
  EXPECT_EQ(r.run.stderrText, c.stderrText);
  ASSERT_TRUE(r.accres.has_value()) << "ACCRES not created";
  EXPECT_EQ(r.accres->size(), expected.size());
  EXPECT_TRUE(*r.accres == expected) << firstDifference(expected, *r.accres);
}

TEST_P(WholeRun, SameBytesFromAnotherDirectoryWithPerturbedMemory) {
  const DeckCase& c = GetParam();
  RunResult first = runDeck(c);
  RunResult second = runDeckElsewhere(c);
  EXPECT_EQ(first.run.status, second.run.status);
  EXPECT_EQ(first.run.stderrText, second.run.stderrText);
  ASSERT_TRUE(first.accres.has_value() && second.accres.has_value());
  EXPECT_TRUE(*first.accres == *second.accres) << firstDifference(*first.accres, *second.accres);
}

// The same bytes whichever kernel set runs: the run is made in-process, in
// a scratch directory, with each set that this processor runs forced.
TEST_P(WholeRun, EveryKernelSetGivesReferenceOutput) {
  const DeckCase& c = GetParam();
  const std::string expected = testsupport::readSourceFile(deckPath(c, ".ACCRES"));
  for (const kernels::KernelSet* set : kernels::compiledKernelSets()) {
    if (!kernels::runsHere(set->isa)) continue;
    SCOPED_TRACE(set->name);
    const kernels::ForcedKernels forced(*set);
    testsupport::ScratchDir dir;
    dir.write("DATA", testsupport::readSourceFile(deckPath(c, ".DATA")));
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const testsupport::InProcessEnd end = testsupport::runInProcess([] { groundsim::runGroundsim(); });
    std::filesystem::current_path(saved);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.status, c.status);
    const std::optional<std::string> accres = dir.read("ACCRES");
    ASSERT_TRUE(accres.has_value()) << "ACCRES not created";
    EXPECT_TRUE(*accres == expected) << firstDifference(expected, *accres);
  }
}

INSTANTIATE_TEST_SUITE_P(Decks, WholeRun, ::testing::ValuesIn(kDecks),
                         [](const ::testing::TestParamInfo<DeckCase>& test) {
                           std::string n;
                           for (char ch : test.param.name) n += (ch == '-') ? '_' : ch;
                           return n;
                         });

// The deck with its first problem's seed field (record 4, columns 21-30) replaced.
std::string withSeed(std::string deck, const std::string& field) {
  size_t start = 0;
  for (int record = 1; record < 4; ++record) start = deck.find('\n', start) + 1;
  deck.replace(start + 20, 10, field);
  return deck;
}

// A NaN seed starts the draws from -2147483648, as the infinities and a seed
// beyond 32 bits do, and not from 0.
TEST(WholeRunSeed, NaNSeedStartsFromTheLowestInteger) {
  const std::string deck = testsupport::readSourceFile("tests/groundsim/decks/nan-seed.DATA");
  ASSERT_EQ(withSeed(deck, "       NaN"), deck) << "the seed field is not where the deck has it";
  const RunResult nan = runDeckText(deck);
  ASSERT_TRUE(nan.accres.has_value());
  struct Case {
    std::string field;
    bool sameAsNaN;
  };
  const std::vector<Case> cases = {
      {"       Inf", true}, {"      -Inf", true}, {" 3000.0000", true}, {"    0.0000", false}};
  for (const Case& c : cases) {
    const RunResult r = runDeckText(withSeed(deck, c.field));
    EXPECT_EQ(r.run.status, 0) << "seed [" << c.field << "]";
    ASSERT_TRUE(r.accres.has_value()) << "seed [" << c.field << "]";
    EXPECT_EQ(*r.accres == *nan.accres, c.sameAsNaN) << "seed [" << c.field << "]";
  }
}

}  // namespace
