// Whole-program runs of groundsim on decks that end the run early: each must
// end with its exact diagnostic and status and leave "ACCRES" as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/diagnostics.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::severeLine;

using testsupport::ProgramRun;
using testsupport::ScratchDir;

// The records of a small valid problem: a generated grid of three periods,
// two target points spanning it, one cycle and one motion of 501 samples.
struct Deck {
  std::string title = "small problem";
  std::string record2 = "       0.1       0.5       0.0       0.0       0.0       0.0";
  std::string record3 = "    2    0.0000    0.0000    5.0000    0.0000    0.0000    0.0000    0";
  std::string record4 = "    0.0100    0.2000    0.1234    1    1    1    3    2    0";
  std::vector<std::string> damping = {"      0.05"};
  std::vector<std::string> listed;  // records 6 to 10 when nper is not positive
  std::vector<std::string> target = {"    0.0500   10.0000", "    1.0000   40.0000"};
  std::vector<std::string> density;

  std::string text() const {
    std::string t = title + "\n" + record2 + "\n" + record3 + "\n" + record4 + "\n";
    for (const auto* group : {&damping, &listed, &target, &density})
      for (const std::string& r : *group) t += r + "\n";
    return t;
  }
};

std::string deckPath(const ScratchDir& dir) {
  return (std::filesystem::canonical(dir.path()) / "DATA").string();
}

std::string line24(const ScratchDir& dir) {
  return severeLine(24, "end-of-file during read", 5, deckPath(dir));
}
std::string line64(const ScratchDir& dir) {
  return severeLine(64, "input conversion error", 5, deckPath(dir));
}
const std::string kLine161 = severeLine(161, "Program Exception - array bounds exceeded");
const std::string kSqrtDomain = "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n";

ProgramRun runDeck(const ScratchDir& dir, const std::string& deck) {
  dir.write("DATA", deck);
  return testsupport::runProgram(GROUNDSIM_EXE, dir);
}

TEST(GroundsimStartup, MissingDeckIsCreatedEmptyAndEndsAtTheFirstRead) {
  ScratchDir dir;
  ProgramRun run = testsupport::runProgram(GROUNDSIM_EXE, dir);
  EXPECT_EQ(run.status, 24);
  EXPECT_EQ(run.firstStderrLine(), line24(dir));
  EXPECT_EQ(dir.read("DATA"), std::string());
  EXPECT_EQ(dir.read("ACCRES"), std::string());
}

TEST(GroundsimStartup, ValidSmallDeckCompletes) {
  ScratchDir dir;
  ProgramRun run = runDeck(dir, Deck{}.text());
  EXPECT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.stderrText, "");
  EXPECT_EQ(dir.read("ACCRES")->size(), 501u * 17u);
}

// A deck cut after its first `records` records ends at the next read.
TEST(GroundsimFailures, EndOfFileAtEveryKindOfRecord) {
  Deck listed;
  listed.record4 = "    0.0100    0.2000    0.1234    1    1    1   -3    2   -1";
  listed.listed = {"  0.1000  0.2000  0.5000",
                   "       10.000       20.000       30.000",
                   "         1         1",
                   "    0.2000   25.0000",
                   "   99.0000",
                   "      0.01      0.15       2.0"};
  Deck points;
  points.record4 = "    0.0100    0.2000    0.1234    1    1    1    3    2    2";
  points.density = {"    1.0000    5.0000", "  100.0000    5.0000"};

  struct Case {
    const char* name;
    Deck deck;
    int keep;  // records kept
  };
  const std::vector<Case> cases = {
      {"title", Deck{}, 0},
      {"record 2", Deck{}, 1},
      {"record 3", Deck{}, 2},
      {"record 4", Deck{}, 3},
      {"damping", Deck{}, 4},
      {"target point", Deck{}, 5},
      {"second target point", Deck{}, 6},
      {"listed periods", listed, 5},
      {"listed densities", listed, 6},
      {"modification flags", listed, 7},
      {"override group", listed, 8},
      {"after an override", listed, 9},
      {"range factors", listed, 10},
      {"density points", points, 7},
  };
  for (const Case& c : cases) {
    std::string full = c.deck.text();
    size_t cut = 0;
    for (int i = 0; i < c.keep; ++i) cut = full.find('\n', cut) + 1;
    ScratchDir dir;
    ProgramRun run = runDeck(dir, full.substr(0, cut));
    EXPECT_EQ(run.status, 24) << c.name;
    EXPECT_EQ(run.firstStderrLine(), line24(dir)) << c.name;
    EXPECT_EQ(dir.read("ACCRES"), std::string()) << c.name;
  }
}

TEST(GroundsimFailures, DiagnosticsOfMalformedAndImpossibleDecks) {
  struct Case {
    const char* name;
    Deck deck;
    int status;
    std::string expect;  // first stderr line; "1" for the stop with code 1; "sqrt" for the math error
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, int status, std::string expect, auto edit) {
    Deck d;
    edit(d);
    cases.push_back({name, d, status, std::move(expect)});
  };
  add("letter in a real field", 64, "64", [](Deck& d) { d.record3[20] = 'x'; });
  add("point in an integer field", 64, "64", [](Deck& d) { d.record4[34] = '.'; });
  add("eleven damping values", 161, kLine161, [](Deck& d) {
    d.record4 = "    0.0100    0.2000    0.1234   11    1    1    3    2    0";
    d.damping = {"      0.05      0.05      0.05      0.05      0.05      0.05      0.05      0.05",
                 "      0.05      0.05      0.05"};
  });
  add("301 generated periods", 161, kLine161,
      [](Deck& d) { d.record4 = "    0.0100    0.2000    0.1234    1    1    1  301    2    0"; });
  add("1011 target points", 161, kLine161, [](Deck& d) {
    d.record4 = "    0.0100    0.2000    0.1234    1    1    1    3 1011    0";
    d.target.assign(1011, "    0.0500   10.0000");
  });
  add("target curve starts above the grid", 1, "1", [](Deck& d) { d.target[0] = "    0.1001   10.0000"; });
  add("target curve ends below the grid", 1, "1", [](Deck& d) { d.target[1] = "    0.4999   40.0000"; });
  add("zero damping", 3, "sqrt", [](Deck& d) { d.damping = {"       0.0"}; });
  add("one-period grid", 3, "sqrt",
      [](Deck& d) { d.record4 = "    0.0100    0.2000    0.1234    1    1    1    1    2    0"; });

  for (const Case& c : cases) {
    ScratchDir dir;
    ProgramRun run = runDeck(dir, c.deck.text());
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.stderrText;
    if (c.expect == "64") {
      EXPECT_EQ(run.firstStderrLine(), line64(dir)) << c.name;
    } else if (c.expect == "1") {
      EXPECT_EQ(run.stderrText, "1\r\n") << c.name;
    } else if (c.expect == "sqrt") {
      EXPECT_EQ(run.stderrText.substr(0, kSqrtDomain.size()), kSqrtDomain) << c.name;
    } else {
      EXPECT_EQ(run.firstStderrLine(), c.expect) << c.name;
    }
    EXPECT_EQ(dir.read("ACCRES"), std::string()) << c.name;
  }
}

TEST(GroundsimFailures, AbandonedProblemWithNothingAfterItEndsAtTheNextTitle) {
  Deck d;
  d.record3 = "    2    0.0000    0.0000   90.0000    0.0000    0.0000    0.0000    0";  // 9001 samples
  ScratchDir dir;
  ProgramRun run = runDeck(dir, d.text());
  // 9001 samples do not fit the record at all: the run ends when sample 8002 is due.
  EXPECT_EQ(run.status, 161);
  EXPECT_EQ(run.firstStderrLine(), kLine161);

  d.record3 = "    2    0.0000    0.0000   79.0000    0.0000    0.0000    0.0000    0";  // 7901 + 100 samples
  ScratchDir dir2;
  run = runDeck(dir2, d.text());
  EXPECT_EQ(run.status, 24);
  EXPECT_EQ(run.firstStderrLine(), line24(dir2));
  EXPECT_EQ(dir2.read("ACCRES"), std::string());
}

}  // namespace
