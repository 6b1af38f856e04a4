// What gmtool report refuses: every case ends with status 2, a message that
// names the file (and the line), and no report, whole or partial.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/gmtool/report_support.h"
#include "tests/support/command_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runGmtool;
using testsupport::ScratchDir;

// The example's deck and "ACCRES", made once for every case.
struct Example {
  // Both files are held whole, as bytes, so a case can cut or edit them at an exact offset, line
  // ends included.
  std::string data, accres;
};

// The example runs on the first call only; the function-local static then keeps its result, and
// every later call returns the same const object. Cases build edited copies and can't disturb each
// other.
const Example& designSpectrum() {
  static const Example example = [] {
    const auto dir = reporttest::runExample("design-spectrum");
    // The contents are copied into strings, so nothing needs the example's folder once the lambda
    // returns.
    return Example{*dir->read("DATA"), *dir->read("ACCRES")};
  }();
  return example;
}

// The entries of dir besides DATA and ACCRES: a report, or a staging folder left behind.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> names;
  // The iterator does not descend, so a folder counts as one name whatever it holds. Its order is
  // unspecified: a caller that expects more than one name must sort first.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "DATA" && name != "ACCRES") names.push_back(name);
  }
  return names;
}

std::string replaceLine(const std::string& text, int line, const std::string& with) {
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const size_t end = text.find('\n', start);
  return text.substr(0, start) + with + text.substr(end);
}

// Keeps the newline of the last line taken, so the result ends on a line end and reads as a file
// with fewer lines, not one cut within a line. Asking for more lines than the text has gives an
// empty string, because npos + 1 wraps to 0.
std::string firstLines(const std::string& text, int lines) {
  size_t end = 0;
  for (int i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// The example's deck asking for three motions.
std::string threeMotions(const std::string& data) {
  // The text must match the deck to the space; if it is not found, replace throws. The third count
  // is the number of motions, and the new text has the same width, so the columns after it stay in
  // place.
  const std::string counts = "    1    5    2   50   20    0";
  std::string three = data;
  three.replace(three.find(counts), counts.size(), "    1    5    3   50   20    0");
  return three;
}

TEST(ReportBadInput, EndsWithStatusTwoNamingTheFileAndLineAndLeavesNoReport) {
  const Example& ex = designSpectrum();
  // ACCRES holds one value per line, motion after motion: 2 motions of 2001 samples make 4002
  // lines.
  const int lines = 2 * 2001;
  struct Case {
    const char* name;
    // An empty string is not the same as nullopt: it writes a file of no bytes, which is its own
    // case.
    std::optional<std::string> data, accres;  // nullopt: no such file
    std::vector<std::string> options;
    // Compared as a prefix of stderr, so a message may stop early. One that ends in a newline also
    // pins the end of its line.
    std::string message;  // after "gmtool report: ./" (after "gmtool report: " for an option)
  };
  // For a wrong line count the message names the line after the smaller of the two counts: 0 lines
  // gives 1, 2001 gives 2002, 4001 gives 4002, and 4003 against 4002 gives 4003. The case of three
  // motions also extends ACCRES to 6003 lines, so that the files agree and only the pairing is at
  // fault. In the ec8 case, T1 = 3 s gives a band from 0.2 x 3 = 0.6 s to 2 x 3 = 6 s, past the
  // grid's end at 4 s.
  const Case cases[] = {
      {"no ACCRES",
       ex.data,
       std::nullopt,
       {},
       "ACCRES: no such file: run groundsim in . first (it writes ACCRES from the deck DATA)\n"},
      {"empty ACCRES", ex.data, "", {}, "ACCRES:1: 0 lines, but the deck implies 4002"},
      {"ACCRES cut within a line",
       ex.data,
       ex.accres.substr(0, ex.accres.size() - 9),
       {},
       "ACCRES:4002: the last line has no line end (the file is truncated)"},
      {"ACCRES a line short",
       ex.data,
       firstLines(ex.accres, lines - 1),
       {},
       "ACCRES:4002: 4001 lines, but the deck implies 4002 (2 motions of 2001 samples)"},
      {"ACCRES a line long",
       ex.data,
       ex.accres + "         1.0000\r\n",
       {},
       "ACCRES:4003: 4003 lines, but the deck implies 4002"},
      {"ACCRES of another deck", ex.data, firstLines(ex.accres, 2001), {}, "ACCRES:2002: 2001 lines"},
      {"a line not a number",
       ex.data,
       replaceLine(ex.accres, 17, "     12.5x00\r"),
       {},
       "ACCRES:17: not a number: \"12.5x00\""},
      {"a line of asterisks",
       ex.data,
       replaceLine(ex.accres, 3000, "***************\r"),
       {},
       "ACCRES:3000: not a number"},
      {"a NaN", ex.data, replaceLine(ex.accres, 5, "            nan\r"), {}, "ACCRES:5: not a finite number"},
      {"no DATA", std::nullopt, ex.accres, {}, "DATA: no such file"},
      {"DATA ends early",
       firstLines(ex.data, 3),
       ex.accres,
       {},
       "DATA:4: the deck ends before it is complete"},
      {"DATA field unreadable",
       replaceLine(ex.data, 4, "    0.0100    0.3x00    0.1234    1    5    2   50   20    0"),
       ex.accres,
       {},
       "DATA:4: groundsim would end with"},
      {"target short of the grid",
       replaceLine(ex.data, 6, "    0.0500    2.0375"),
       ex.accres,
       {},
       "DATA:25: the target spectrum does not cover the period grid"},
      {"band beyond the grid",
       ex.data,
       ex.accres,
       {"--band", "0.01:1"},
       "--band: the band 0.01-1 s leaves the grid's range, 0.04-4 s\n"},
      {"band between two periods of the grid",
       ex.data,
       ex.accres,
       {"--band", "0.041:0.042"},
       "--band: no period of the grid (0.04-4 s) lies in the band 0.041-0.042 s\n"},
      {"band reversed", ex.data, ex.accres, {"--band", "2:1"}, "--band: the band must satisfy 0 < LO <= HI"},
      {"band not numbers", ex.data, ex.accres, {"--band", "a:1"}, "--band: \"a:1\" is not LO:HI"},
      {"mean floor not positive",
       ex.data,
       ex.accres,
       {"--mean-min", "-1"},
       "--mean-min: must be a positive number"},
      {"tolerance inverted", ex.data, ex.accres, {"--tolerance", "10:30"}, "--tolerance: LO must lie in"},
      {"pairs of three motions",
       threeMotions(ex.data),
       ex.accres + firstLines(ex.accres, 2001),
       {"--components", "2"},
       "--components: 3 motions do not split into pairs of consecutive motions\n"},
      {"triplets of two motions",
       ex.data,
       ex.accres,
       {"--components", "3"},
       "--components: 2 motions do not split into triplets of consecutive motions\n"},
      {"ec8 without T1",
       ex.data,
       ex.accres,
       {"--code", "ec8"},
       "--code: ec8 needs --t1, the structure's fundamental period (s)\n"},
      {"T1 beyond the periods",
       ex.data,
       ex.accres,
       {"--components", "2", "--t1", "10"},
       "--t1: T1 = 10 s lies outside the periods the report resolves, 0.04-4 s\n"},
      {"ec8's band beyond the periods",
       ex.data,
       ex.accres,
       {"--code", "ec8", "--t1", "3"},
       "--code: ec8: T1 = 3 s: the band 0.6-6 s leaves the grid's range, 0.04-4 s\n"},
      {"asce7-22 without pairs",
       ex.data,
       ex.accres,
       {"--code", "asce7-22"},
       "--code: asce7-22: the rules judge pairs of horizontal components; the suite has none\n"},
      {"an unknown code", ex.data, ex.accres, {"--code", "ec9"}, "--code: "},
      {"ag S not positive",
       ex.data,
       ex.accres,
       {"--code", "ec8", "--t1", "0.5", "--ag-s", "0"},
       "--ag-s: must be a positive acceleration (g)\n"},
      {"an unknown target density", ex.data, ex.accres, {"--psd-target", "flat"}, "--psd-target: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so what one run leaves can't count against the next.
    ScratchDir dir;
    if (c.data) dir.write("DATA", *c.data);
    if (c.accres) dir.write("ACCRES", *c.accres);
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = runGmtool(args, dir.path());
    EXPECT_EQ(run.status, 2) << run.stderrText;
    // rfind with position 0 tests only the start of the message. Messages about an option carry no
    // path; those about a file name it relative to the run's folder, with "./" before it.
    const std::string prefix = c.message.rfind("--", 0) == 0 ? "gmtool report: " : "gmtool report: ./";
    // substr clamps to the length of stderr, so output that is too short fails the comparison
    // instead of throwing.
    EXPECT_EQ(run.stderrText.substr(0, prefix.size() + c.message.size()), prefix + c.message)
        << run.stderrText;
    EXPECT_TRUE(run.stdoutText.empty()) << run.stdoutText;
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
  }
}

// The tables gmtool pulse-like leaves beside a run, and the seed of a refined
// run, must fit the run: status 2, the file or option named, no report.
TEST(ReportBadInput, PulseTablesAndSeedThatDoNotFitTheRun) {
  const Example& ex = designSpectrum();
  // Only the number of rows matters to these cases: the time column is just the row index and the
  // motion is zero throughout.
  const auto pulseCsv = [](int samples) {
    std::string csv = "time_s,acc,vel,disp\n";
    for (int i = 0; i < samples; ++i) csv += std::to_string(i) + ",0,0,0\n";
    return csv;
  };
  const std::string table =
      "record,pulse_pgv,pulse_period_s,indicator,background_pgv,result_pgv\nmotion 1,1,1,1,1,1\nmotion "
      "2,1,1,1,1,1\n";
  struct Case {
    const char* name;
    // Names are relative to the run's folder and may include a subfolder, as in seed/DATA.
    std::vector<std::pair<std::string, std::string>> files;  // beside DATA and ACCRES
    std::vector<std::string> options;
    std::string message;  // after "gmtool report: "
  };
  // The seed of three motions has 3 x 2001 lines in its ACCRES, so it is consistent in itself and
  // differs from the run only in its count of motions.
  const Case cases[] = {
      {"pulse.csv alone", {{"pulse.csv", pulseCsv(2001)}}, {}, "./pulse-like.csv: missing beside pulse.csv"},
      {"pulse-like.csv alone", {{"pulse-like.csv", table}}, {}, "./pulse.csv: missing beside pulse-like.csv"},
      {"a pulse a sample short",
       {{"pulse.csv", pulseCsv(2000)}, {"pulse-like.csv", table}},
       {},
       "./pulse.csv: 2000 samples of the pulse, not 2001 as the run's motions"},
      {"a record missing from the table",
       {{"pulse.csv", pulseCsv(2001)}, {"pulse-like.csv", table.substr(0, table.rfind("motion 2"))}},
       {},
       "./pulse-like.csv: rows for 1 of the run's 2 records"},
      {"an indicator not a number",
       {{"pulse.csv", pulseCsv(2001)}, {"pulse-like.csv", table.substr(0, table.rfind("1,1\n")) + "x,1\n"}},
       {},
       "./pulse-like.csv:3: \"x\" is not a finite number"},
      {"no seed", {}, {"--seed", "seed"}, "seed/DATA: no such file"},
      {"a seed of other motions",
       {{"seed/DATA", threeMotions(ex.data)}, {"seed/ACCRES", ex.accres + firstLines(ex.accres, 2001)}},
       {"--seed", "seed"},
       "--seed: seed: the seed's count of motions (3) differs from the run's (2)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("DATA", ex.data);
    dir.write("ACCRES", ex.accres);
    std::vector<std::string> given;
    for (const auto& [name, bytes] : c.files) {
      // The subfolder has to exist before a file is written into it.
      if (name.find('/') != std::string::npos)
        fs::create_directories(dir.path() / fs::path(name).parent_path());
      dir.write(name, bytes);
      // Records the top-level name, since that is all leftovers sees: seed/DATA becomes seed.
      // Without a slash, find gives npos and substr keeps the whole name.
      given.push_back(name.substr(0, name.find('/')));
    }
    std::vector<std::string> args = {"report"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = runGmtool(args, dir.path());
    EXPECT_EQ(run.status, 2) << run.stderrText;
    const std::string expected = "gmtool report: " + c.message;
    EXPECT_EQ(run.stderrText.substr(0, expected.size()), expected) << run.stderrText;
    std::vector<std::string> left = leftovers(dir.path());
    std::sort(left.begin(), left.end());
    std::sort(given.begin(), given.end());
    // unique drops only neighbouring duplicates, so it relies on the sort above. The two seed
    // files leave seed twice, and one must remain.
    given.erase(std::unique(given.begin(), given.end()), given.end());
    // Equality works both ways: no report or staging folder was added, and none of the given files
    // was removed.
    EXPECT_EQ(left, given);
  }
}

// A report that cannot be made leaves the previous one as it was.
TEST(ReportBadInput, AFailedReportLeavesThePreviousOne) {
  const Example& ex = designSpectrum();
  ScratchDir dir;
  dir.write("DATA", ex.data);
  dir.write("ACCRES", ex.accres);
  // An assertion, not an expectation: without a first report there is no page to read below.
  ASSERT_EQ(runGmtool({"report"}, dir.path()).status, 0);
  const std::string page = *dir.read("report/report.html");
  // Half of the file has too few lines for the deck, so the second run fails while the first
  // report is in place.
  dir.write("ACCRES", ex.accres.substr(0, ex.accres.size() / 2));
  EXPECT_EQ(runGmtool({"report"}, dir.path()).status, 2);
  // Fails both if the page was changed and if it was removed.
  EXPECT_EQ(dir.read("report/report.html"), page);
  EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{"report"});
}

// The output folder is removed before the new report takes its place, so a
// folder that holds anything but a report is never replaced.
TEST(ReportBadInput, AnOutputFolderOfOtherFilesIsNotReplaced) {
  const Example& ex = designSpectrum();
  // The three cases share this folder, so the checks after the loop cover the effect of all of
  // them together.
  ScratchDir dir;
  dir.write("DATA", ex.data);
  dir.write("ACCRES", ex.accres);
  fs::create_directory(dir.path() / "results");
  dir.write("results/notes.txt", "keep me");
  dir.write("afile", "keep me too");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The last message stops after "holds " because the run's folder contains several entries that
  // are not part of a report, and the test does not depend on which is named.
  const Case cases[] = {
      {{"report", "--out", "results"},
       "gmtool report: results: holds notes.txt, which is not part of a report"},
      {{"report", "--out", "afile"}, "gmtool report: afile: exists and is not a report folder"},
      {{"report", "--out", "."}, "gmtool report: .: holds "},
  };
  for (const Case& c : cases) {
    const auto run = runGmtool(c.args, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.stderrText.substr(0, c.message.size()), c.message) << run.stderrText;
  }
  EXPECT_EQ(dir.read("results/notes.txt"), "keep me");
  EXPECT_EQ(dir.read("afile"), "keep me too");
  // With "." as the output, replacing the folder would have taken the deck itself.
  EXPECT_EQ(dir.read("DATA"), ex.data);
}

}  // namespace
