#include "deckinspection/deck_explain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "deckinspection/peak_factor.h"
#include "recordfiles/input_error.h"
#include "tests/support/program_run.h"

namespace {

using deckinspection::DeckExplanation;
using testsupport::ScratchDir;

// A small valid deck: a generated grid of 20 periods from 0.04 to 4 s, a
// target of five points, a 20 s trapezoid at 0.01 s.
const std::vector<std::string> kBase = {
    "Check deck",
    "      0.04       4.0       0.0       0.0       0.0       0.0",
    "    2    2.0000    8.0000   20.0000    0.0000    0.0000    0.0000    0",
    "    0.0100    0.3000    0.1234    1    2    1   20    5    0",
    "      0.05",
    "    0.0300    2.0375",
    "    0.1000   11.7098",
    "    0.5000   58.5491",
    "    2.0000   58.5491",
    "    5.0000   23.4196",
};

std::string joined(const std::vector<std::string>& lines) {
  std::string deck;
  for (const std::string& l : lines) deck += l + "\n";
  return deck;
}

// The base deck with line `index` (from 1) replaced.
std::string withLine(size_t index, const std::string& text) {
  std::vector<std::string> lines = kBase;
  lines[index - 1] = text;
  return joined(lines);
}

std::vector<std::string> kindsOf(const DeckExplanation& e) {
  std::vector<std::string> kinds;
  for (const deckinspection::DeckWarning& w : e.warnings) kinds.push_back(w.kind);
  return kinds;
}

struct Explained {
  DeckExplanation explanation;
  testsupport::ProgramRun groundsim;
  long long accresLines = 0;
};

// The deck explained in-process and run by the real groundsim beside it.
Explained explainAndRun(const std::string& deck) {
  ScratchDir dir;
  dir.write("DATA", deck);
  Explained out{deckinspection::explainDeck(dir.path() / "DATA"), testsupport::runProgram(GROUNDSIM_EXE, dir),
                0};
  const std::string accres = dir.read("ACCRES").value_or("");
  out.accresLines = std::count(accres.begin(), accres.end(), '\n');
  return out;
}

// The first line of standard error that says something (a math error starts
// with an empty one).
std::string firstWords(const std::string& text) {
  const size_t start = text.find_first_not_of("\r\n");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_first_of("\r\n", start) - start);
}

// Whatever the deck, the predicted end is the end groundsim takes: the same
// exit status, and for a complete run as many lines of "ACCRES".
void expectPredictionHolds(const Explained& x, const std::string& label) {
  EXPECT_EQ(x.explanation.end.exitStatus, x.groundsim.status) << label << ": " << x.explanation.end.message;
  if (x.explanation.end.kind == "complete") {
    EXPECT_EQ(x.explanation.end.accresLines, x.accresLines) << label;
  } else {
    EXPECT_EQ(x.explanation.end.diagnostic, firstWords(x.groundsim.stderrText)) << label;
  }
}

TEST(DeckExplain, PredictsEveryShippedDeckAsGroundsimRunsIt) {
  std::vector<std::filesystem::path> decks;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(TEST_SOURCE_DIR) / "groundsim/decks"))
    if (entry.path().extension() == ".DATA") decks.push_back(entry.path());
  for (const char* example : {"design-spectrum", "listed-grid", "density-points"})
    decks.push_back(std::filesystem::path(PROJECT_SOURCE_DIR) / "examples/groundsim" / example / "DATA");
  ASSERT_GE(decks.size(), 10u);
  for (const std::filesystem::path& deck : decks) {
    const std::string bytes =
        testsupport::readSourceFile(std::filesystem::relative(deck, PROJECT_SOURCE_DIR));
    expectPredictionHolds(explainAndRun(bytes), deck.filename().string());
  }
}

TEST(DeckExplain, NamesEveryFieldWithItsColumnsAndValue) {
  const Explained x = explainAndRun(joined(kBase));
  const DeckExplanation& e = x.explanation;
  EXPECT_TRUE(e.clean()) << (e.warnings.empty() ? e.end.message : e.warnings.front().message);
  ASSERT_EQ(e.statements.size(), 6u);  // records 1 to 5 and group 11
  const deckinspection::ReadStatement& envelope = e.statements[2];
  EXPECT_EQ(envelope.record, deckinspection::DeckRecord::envelope);
  ASSERT_EQ(envelope.fields.size(), 8u);
  const deckinspection::ReadField& duration = envelope.fields[3];
  EXPECT_EQ(duration.info.name, "duration");
  EXPECT_EQ(duration.info.unit, "s");
  EXPECT_EQ(duration.line, 3u);
  EXPECT_EQ(duration.firstColumn, 26u);
  EXPECT_EQ(duration.lastColumn(), 35u);
  EXPECT_EQ(duration.layout, "F10.4");
  EXPECT_EQ(duration.text, "   20.0000");
  EXPECT_EQ(duration.real, 20.0);
  const deckinspection::ReadStatement& target = e.statements[5];
  EXPECT_EQ(target.lines, (std::vector<size_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ(target.fields[9].info.name, "yresp(5)");
  EXPECT_EQ(target.fields[9].real, 23.4196);
  EXPECT_EQ(e.end.samplesPerMotion, 2001);
  EXPECT_EQ(e.end.duration, 20.0);
  EXPECT_EQ(e.end.accresLines, 2001);
}

// Each trap of fixed-column input, and each way the run ends while the deck
// is read, prepared or its first motion generated: the warning or end named
// where it is, and the prediction borne out by groundsim itself.
TEST(DeckExplain, ExplainsTheTrapsAndTheEnds) {
  struct Case {
    const char* label;
    std::string deck;
    std::vector<std::string> warnings;
    const char* end;
    size_t line;  // of the end, or of the first warning when the run completes
    size_t firstColumn;
    const char* field;
    const char* says;  // in the end's message, or the first warning's
  };
  std::string listed = testsupport::readSourceFile("examples/groundsim/listed-grid/DATA");
  listed.replace(listed.find("    1.0000   25.0000"), 20, "    1.0500   25.0000");
  const Case cases[] = {
      {"an override of no listed period",
       listed,
       {"unmatched-override"},
       "complete",
       12,
       1,
       "period",
       "the override period 1.05 s is within 0.0002 s of no listed period"},
      {"target points out of order",
       withLine(7, "    0.0200   11.7098"),
       {"not-ascending"},
       "complete",
       7,
       1,
       "xresp(2)",
       "`xresp(2)` = 0.02 does not follow `xresp(1)` = 0.03 upwards"},
      {"a duration without its point",
       withLine(3, "    2    2.0000    0.0000      2000    0.0000    0.0000    0.0000    0"),
       {"implied-decimals"},
       "math-error",
       3,
       26,
       "duration",
       "must be above 9.2118 s"},
      {"an unused amplitude without its point",
       withLine(3, "    2    2.0000    8.0000   20.0000         2    0.0000    0.0000    0"),
       {"implied-decimals"},
       "complete",
       3,
       36,
       "ea",
       "reads as 0.0002 because the field has no decimal point, so its last 4 digits"},
      {"a value shifted by a column",
       withLine(3, "    2    2.0000    8.0000    20.0000   0.0000    0.0000    0.0000    0"),
       {"touching-fields", "blanks-in-number"},
       "complete",
       3,
       26,
       "duration",
       "no blank between columns 35 and 36"},
      {"blanks between digits",
       withLine(4, "    0.0100    0.3000    0.1234    1    2    1  2 0    5    0"),
       {"blanks-in-number"},
       "complete",
       4,
       46,
       "nper",
       "so it reads as 20"},
      {"text after the last field",
       withLine(5, "      0.05  5 % damping"),
       {"text-after-fields"},
       "complete",
       5,
       13,
       "",
       "come after the last field read (column 10)"},
      {"lines after the problem",
       joined(kBase) + "    9.0000   10.0000\n",
       {"unread-lines"},
       "complete",
       11,
       0,
       "",
       "never read"},
      {"an abandoned problem and nothing after it",
       withLine(3, "    2    2.0000    8.0000   75.0000    0.0000    0.0000    0.0000    0"),
       {"abandoned-problem"},
       "end-of-file",
       11,
       0,
       "",
       "record 1 (title) of problem 2"},
      {"an abandoned problem before a valid one",
       withLine(3, "    2    2.0000    8.0000   75.0000    0.0000    0.0000    0.0000    0") + joined(kBase),
       {"abandoned-problem"},
       "complete",
       0,
       0,
       "duration",
       "The longest duration that fits is 71.98 s (7199 samples)"},
      {"a count larger than the records",
       withLine(4, "    0.0100    0.3000    0.1234    1    2    1   20    6    0"),
       {},
       "end-of-file",
       11,
       0,
       "",
       "group 11 (target spectrum points) needs more records: 10 of 12 values read"},
      {"a decimal point in an integer field",
       withLine(3, "  2.0    2.0000    8.0000   20.0000    0.0000    0.0000    0.0000    0"),
       {},
       "conversion-error",
       3,
       1,
       "icase",
       "an integer field takes no decimal point"},
      {"two values in one field",
       withLine(5, " 0.05 0.05"),
       {},
       "conversion-error",
       5,
       1,
       "damp(1)",
       "two decimal points: two values share one field"},
      {"an empty deck", "", {}, "end-of-file", 1, 0, "", "the deck is empty: record 1 (title) is expected"},
      {"a letter in a real field",
       withLine(2, "      0.04      four       0.0       0.0       0.0       0.0"),
       {},
       "conversion-error",
       2,
       11,
       "tlast",
       "it is not a number"},
      {"too many damping values",
       withLine(4, "    0.0100    0.3000    0.1234   11    2    1   20    5    0"),
       {},
       "capacity",
       4,
       31,
       "ndamp",
       "exceeds the 10 damping values"},
      {"too many periods",
       withLine(4, "    0.0100    0.3000    0.1234    1    2    1  301    5    0"),
       {},
       "capacity",
       4,
       46,
       "nper",
       "more than the 300 periods"},
      {"too many samples",
       withLine(3, "    2    2.0000    8.0000   90.0000    0.0000    0.0000    0.0000    0"),
       {},
       "capacity",
       3,
       26,
       "duration",
       "9001 samples exceed the 8001"},
      {"a target that starts too late",
       withLine(6, "    0.0500    2.0375"),
       {},
       "target-coverage",
       6,
       1,
       "xresp(1)",
       "lies above the shortest grid period 0.04 s"},
      {"a target that ends too early",
       withLine(10, "    3.0000   23.4196"),
       {},
       "target-coverage",
       10,
       1,
       "xresp(5)",
       "lies below the longest grid period 4 s"},
      {"no damping",
       withLine(5, "       0.0"),
       {},
       "math-error",
       5,
       1,
       "damp(1)",
       "damp(1) = 0 must be above 0"},
      {"a growing exponential envelope",
       withLine(3, "    3    2.0000    8.0000   20.0000    1.0000  -40.0000    0.0000    0"),
       {},
       "math-error",
       0,
       0,
       "",
       "exp: OVERFLOW error"},
      {"listed densities without a listed grid",
       withLine(4, "    0.0100    0.3000    0.1234    1    2    1   20    5   -1"),
       {},
       "math-error",
       0,
       0,
       "",
       "the grid is generated, so there are none"},
      {"a time step in milliseconds",
       withLine(4, "   10.0000    0.3000    0.1234    1    2    1   20    5    0"),
       {"below-nyquist"},
       "complete",
       4,
       1,
       "dt",
       "2 dt = 20 s, but the grid starts at 0.04 s and the target at 0.03 s, where the records can hold "
       "nothing; 20 of the 20 grid periods lie below 4 dt = 40 s, the shortest period a record resolves with "
       "four samples a cycle. dt is in seconds: 10 ms is 0.01 s"},
      {"a target below the Nyquist period",
       withLine(4, "    0.0200    0.3000    0.1234    1    2    1   20    5    0"),
       {"below-nyquist", "unresolved-periods"},
       "complete",
       4,
       1,
       "dt",
       "Nyquist period 2 dt = 0.04 s, but the target starts at 0.03 s, where"},
      {"a grid period below four steps",
       withLine(4, "    0.0125    0.3000    0.1234    1    2    1   20    5    0"),
       {"unresolved-periods"},
       "complete",
       4,
       1,
       "dt",
       "`dt` = 0.0125 s is too coarse for the grid, which starts at 0.04 s: 1 of the 20 grid periods lies "
       "below 4 dt = 0.05 s"},
      {"a duration between two steps",
       withLine(3, "    2    2.0000    8.0000   20.0050    0.0000    0.0000    0.0000    0"),
       {"duration-cut"},
       "complete",
       3,
       26,
       "duration",
       "trunc(duration / dt + 1) = 2001 samples, so every record ends at 20 s and the last 0.005 s are not "
       "generated; give a multiple of dt, such as 20 or 20.01 s"},
      {"nothing to write",
       withLine(4, "    0.0100    0.3000    0.1234    1    0    1   20    5    0"),
       {"no-output"},
       "complete",
       0,
       0,
       "ncycle",
       "both must be at least 1"},
  };
  for (const Case& c : cases) {
    const Explained x = explainAndRun(c.deck);
    const DeckExplanation& e = x.explanation;
    expectPredictionHolds(x, c.label);
    EXPECT_EQ(kindsOf(e), c.warnings) << c.label;
    EXPECT_EQ(e.end.kind, c.end) << c.label << ": " << e.end.message;
    EXPECT_FALSE(e.clean()) << c.label;
    const bool onWarning = e.end.kind == "complete";
    if (onWarning && e.warnings.empty()) {
      ADD_FAILURE() << c.label << ": no warning";
      continue;
    }
    const size_t line = onWarning ? e.warnings.front().line : e.end.line;
    const size_t column = onWarning ? e.warnings.front().firstColumn : e.end.firstColumn;
    const std::string field = onWarning ? e.warnings.front().field : e.end.field;
    const std::string message = onWarning ? e.warnings.front().message : e.end.message;
    EXPECT_EQ(line, c.line) << c.label;
    EXPECT_EQ(column, c.firstColumn) << c.label;
    EXPECT_EQ(field, c.field) << c.label;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.label << ": " << message;
  }
}

// A seed whose six decimals are no 32-bit integer is warned of, with the
// integer groundsim draws from; a seed just inside the range is not, and the
// run completes either way.
TEST(DeckExplain, WarnsOfASeedTheDrawsCannotTake) {
  struct Case {
    const char* seed;  // columns 21-30 of record 4
    bool warned;
  };
  const Case cases[] = {{"       NaN", true},  {"       Inf", true},  {"      -Inf", true},
                        {"       3E9", true},  {" 2147.4837", true},  {"-2147.4837", true},
                        {"    0.1234", false}, {" 2147.4836", false}, {"-2147.4836", false}};
  for (const Case& c : cases) {
    const std::string control =
        std::string("    0.0100    0.3000") + c.seed + "    1    2    1   20    5    0";
    const Explained x = explainAndRun(withLine(4, control));
    ASSERT_EQ(x.groundsim.status, 0) << c.seed;
    const std::vector<std::string> kinds = kindsOf(x.explanation);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "seed-out-of-range"), c.warned ? 1 : 0) << c.seed;
    if (!c.warned) continue;
    const deckinspection::DeckWarning& w =
        *std::find_if(x.explanation.warnings.begin(), x.explanation.warnings.end(),
                      [](const deckinspection::DeckWarning& d) { return d.kind == "seed-out-of-range"; });
    EXPECT_EQ(w.field, "seed") << c.seed;
    EXPECT_EQ(w.line, 4u) << c.seed;
    EXPECT_EQ(w.firstColumn, 21u) << c.seed;
    EXPECT_NE(w.message.find("groundsim starts them from -2147483648"), std::string::npos) << w.message;
  }
}

// The limit a derived density needs, stated by the explanation, is the one
// groundsim applies: just below it the run fails, just above it completes.
TEST(DeckExplain, StationaryDurationLimitIsGroundsims) {
  const double w = 6.283199787139893 / 4.0;  // the longest grid period, 4 s
  const double limit = 2.0 * deckinspection::shortestStationaryDuration(w, 0.05);
  ASSERT_NEAR(limit, 9.2118, 1e-4);
  char below[16], above[16];
  std::snprintf(below, sizeof below, "%10.4f", std::floor(limit * 1e3) / 1e3 - 0.001);
  std::snprintf(above, sizeof above, "%10.4f", std::ceil(limit * 1e3) / 1e3);
  for (const auto& [duration, status] : {std::pair<const char*, int>{below, 3}, {above, 0}}) {
    const Explained x = explainAndRun(withLine(
        3, std::string("    2    0.0000    0.0000") + duration + "    0.0000    0.0000    0.0000    0"));
    EXPECT_EQ(x.groundsim.status, status) << duration;
    expectPredictionHolds(x, duration);
  }
  EXPECT_TRUE(std::isnan(deckinspection::shortestStationaryDuration(w, 0.0)));
}

TEST(DeckExplain, RefusesWhatCannotBeRead) {
  ScratchDir dir;
  EXPECT_THROW(deckinspection::explainDeck(dir.path() / "DATA"), recordfiles::InputError);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "DATA"));  // groundsim would create it; check does not
  EXPECT_THROW(deckinspection::explainDeck(dir.path()), recordfiles::InputError);
}

// The explanations that depend on how the run ended, in one line.
std::string endOf(const DeckExplanation& e) {
  return e.end.kind + " | " + std::to_string(e.end.exitStatus) + " | " + e.end.diagnostic + " | " +
         e.end.routine + " | " + std::to_string(e.end.line) + " | " + e.end.message;
}

// Decks explained on several threads at once end as they do one at a time:
// each run has its own routines, diagnostic and open files.
TEST(DeckExplain, ExplainsOnSeveralThreadsAtOnceAsOneAtATime) {
  std::vector<std::string> decks = {
      joined(kBase),
      withLine(3, "    2    2.0000    0.0000      2000    0.0000    0.0000    0.0000    0"),  // math error
      withLine(4, "    0.0100    0.3000    0.1234    1    2    1   2x    5    0"),            // conversion
      joined(std::vector<std::string>(kBase.begin(), kBase.begin() + 7)),                     // end of file
      withLine(10, "    3.0000   23.4196"),                                                   // coverage stop
  };
  std::vector<std::unique_ptr<ScratchDir>> dirs;
  std::vector<std::string> alone;
  for (const std::string& deck : decks) {
    dirs.push_back(std::make_unique<ScratchDir>());
    dirs.back()->write("DATA", deck);
    alone.push_back(endOf(deckinspection::explainDeck(dirs.back()->path() / "DATA")));
  }
  ASSERT_EQ(alone.size(), 5u);
  for (const char* kind : {"complete", "math-error", "conversion-error", "end-of-file", "target-coverage"})
    EXPECT_EQ(std::count_if(alone.begin(), alone.end(),
                            [&](const std::string& e) { return e.rfind(kind + std::string(" |"), 0) == 0; }),
              1)
        << kind;

  constexpr int kRounds = 20;
  std::vector<std::vector<std::string>> together(decks.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < decks.size(); ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round)
        together[i].push_back(endOf(deckinspection::explainDeck(dirs[i]->path() / "DATA")));
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < decks.size(); ++i)
    for (const std::string& e : together[i]) EXPECT_EQ(e, alone[i]);
}

}  // namespace
