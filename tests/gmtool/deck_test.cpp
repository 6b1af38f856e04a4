// gmtool deck: problem files in, decks that groundsim completes out; every
// invalid file refused with the key at fault.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "deckinspection/deck_load.h"
#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::runGmtool;
using testsupport::ScratchDir;

// A small valid problem, one section per entry; a case replaces, removes ("")
// or adds sections.
const std::map<std::string, std::string> kBase = {
    {"motion",
     "[motion]\ndt = 0.01\nduration = 20.0\npga = 0.3\nseed = 0.1234\ncount = 1\ncycles = 2\ndamping = "
     "0.05\n"},
    {"envelope", "[envelope]\nshape = \"trapezoid\"\nrise = 2.0\nlevel = 8.0\n"},
    {"grid", "[grid]\nfirst = 0.04\nlast = 4.0\ncount = 20\n"},
    {"target", "[target]\npoints = [[0.03, 2.0], [0.5, 58.5], [5.0, 23.4]]\n"},
};

std::string problemText(const std::map<std::string, std::string>& changes, const std::string& top = "") {
  std::map<std::string, std::string> sections = kBase;
  for (const auto& [name, text] : changes) sections[name] = text;
  std::string out = top;
  for (const auto& [name, text] : sections) out += text + "\n";
  return out;
}

// n pairs [x, y] with x ascending from x0 by factor.
std::string pairList(int n, double x0, double factor) {
  std::string out = "[";
  double x = x0;
  for (int i = 0; i < n; ++i, x *= factor) out += (i ? ", [" : "[") + std::to_string(x) + ", 10.0]";
  return out + "]";
}

struct Written {
  testsupport::CommandRun run;
  std::optional<std::string> deck;
  std::vector<std::string> files;  // what the directory holds afterwards
};

Written deckIn(const ScratchDir& dir, const std::string& problem, std::vector<std::string> extraArgs = {}) {
  dir.write("problem.toml", problem);
  std::vector<std::string> args = {"deck", "problem.toml"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  Written w{runGmtool(args, dir.path()), dir.read("DATA"), {}};
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    w.files.push_back(entry.path().filename().string());
  std::sort(w.files.begin(), w.files.end());
  return w;
}

TEST(GmtoolDeck, RefusesEachInvalidFileNamingTheKey) {
  struct Case {
    const char* rule;
    std::map<std::string, std::string> changes;
    std::string top;
    const char* key;     // "problem.toml:LINE: " is followed by this key
    const char* reason;  // a fragment of the reason
  };
  const std::string motion = kBase.at("motion");
  auto motionWith = [&](const std::string& from, const std::string& to) {
    std::string m = motion;
    m.replace(m.find(from), from.size(), to);
    return m;
  };
  const Case cases[] = {
      {"capacity of the grid",
       {{"grid", "[grid]\nfirst = 0.04\nlast = 4.0\ncount = 301\n"}},
       "",
       "grid.count",
       "from 2 to 300"},
      {"capacity of the damping values",
       {{"motion",
         motionWith("damping = 0.05", "damping = [0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05]")}},
       "",
       "motion.damping",
       "from 1 to 10"},
      {"capacity of the target",
       {{"target", "[target]\npoints = " + pairList(1011, 0.001, 1.01) + "\n"}},
       "",
       "target.points",
       "from 2 to 1010"},
      {"capacity of the density points",
       {{"density", "[density]\npoints = " + pairList(301, 0.5, 1.02) + "\n"},
        {"motion", motionWith("cycles = 2", "cycles = 1")}},
       "",
       "density.points",
       "from 2 to 300"},
      {"record length",
       {{"motion", motionWith("duration = 20.0", "duration = 75.0")}},
       "",
       "motion.duration",
       "the longest duration that fits is 71.98 s"},
      {"target starts above the grid",
       {{"target", "[target]\npoints = [[0.05, 2.0], [5.0, 23.4]]\n"}},
       "",
       "target.points[1]",
       "starts at 0.05 s, above the grid's lowest 0.04 s"},
      {"target ends below the grid",
       {{"target", "[target]\npoints = [[0.03, 2.0], [3.0, 23.4]]\n"}},
       "",
       "target.points[2]",
       "ends at 3 s, below the grid's highest 4 s"},
      {"listed source without densities",
       {{"grid", "[grid]\nperiods = [0.04, 0.4, 4.0]\n"}, {"density", "[density]\nsource = \"listed\"\n"}},
       "",
       "density.source",
       "needs grid.densities"},
      {"listed source with a generated grid",
       {{"density", "[density]\nsource = \"listed\"\n"}},
       "",
       "density.source",
       "the grid is generated"},
      {"non-ascending grid",
       {{"grid", "[grid]\nperiods = [0.04, 0.4, 0.3, 4.0]\n"}},
       "",
       "grid.periods[3]",
       "must ascend"},
      {"damping above 1",
       {{"motion", motionWith("damping = 0.05", "damping = 5")}},
       "",
       "motion.damping",
       "between 0 and 1"},
      {"damping of 0 in a list",
       {{"motion", motionWith("damping = 0.05", "damping = [0.05, 0.0]")}},
       "",
       "motion.damping[2]",
       "between 0 and 1"},
      {"unknown key", {{"motion", motion + "dtt = 0.02\n"}}, "", "motion.dtt", "unknown key"},
      {"misspelt required key",
       {{"motion", motionWith("damping = ", "dampng = ")}},
       "",
       "motion.dampng",
       "unknown key \"dampng\" (did you mean \"damping\"?)"},
      {"time step in milliseconds",
       {{"motion", motionWith("dt = 0.01", "dt = 10")}},
       "",
       "motion.dt",
       "10 s is too coarse for every period of the grid, 0.04 to 4 s: a record resolves periods from four "
       "samples a cycle, 4 dt = 40 s; dt of at most 0.01 s resolves the whole grid (dt is in seconds: 10 ms "
       "is 0.01 s)"},
      {"time step too coarse for every grid period",
       {{"motion", motionWith("dt = 0.01", "dt = 0.5")},
        {"grid", "[grid]\nfirst = 0.1\nlast = 1.99\ncount = 5\n"}},
       "",
       "motion.dt",
       "0.5 s is too coarse for every period of the grid, 0.1 to 1.99 s: a record resolves periods from four "
       "samples a cycle, 4 dt = 2 s; dt of at most 0.025 s resolves the whole grid"},
      {"key the shape does not use",
       {{"envelope", kBase.at("envelope") + "power = 2\n"}},
       "",
       "envelope.power",
       "not used by shape \"trapezoid\""},
      {"value too wide for its field",
       {{"motion", motionWith("seed = 0.1234", "seed = 0.123456789012")}},
       "",
       "motion.seed",
       "does not fit record 4, columns 21-30"},
      {"missing pga", {{"motion", motionWith("pga = 0.3\n", "")}}, "", "motion.pga", "missing"},
      {"count not whole",
       {{"motion", motionWith("count = 1", "count = 1.0")}},
       "",
       "motion.count",
       "whole number"},
      {"density points short of the grid",
       {{"density", "[density]\npoints = [[2.0, 8.0], [100.0, 1.0]]\n"}},
       "",
       "density.points[1]",
       "above the grid's lowest"},
      {"title longer than its record",
       {},
       "title = \"" + std::string(81, 'x') + "\"\n",
       "title",
       "takes 81 columns (bytes)"},
      {"override off the grid",
       {{"grid",
         "[grid]\nperiods = [0.04, 0.4, 4.0]\ndensities = [1.0, 2.0, 3.0]\n[[grid.override]]\nperiod = "
         "0.5\ndensity = 2.0\n"},
        {"density", "[density]\nsource = \"listed\"\n"}},
       "",
       "grid.override[1].period",
       "not one of grid.periods"},
      {"unknown envelope shape",
       {{"envelope", "[envelope]\nshape = \"square\"\n"}},
       "",
       "envelope.shape",
       "must be one of"},
      {"missing section", {{"envelope", ""}}, "", "envelope", "missing"},
      {"ASCE 7 spectrum at other than 5 %",
       {{"motion", motionWith("damping = 0.05", "damping = 0.02")},
        {"target", "[target]\ndesign = \"ASCE7\"\nsds = 1.0\nsd1 = 0.6\ntl = 8.0\n"}},
       "",
       "motion.damping",
       "holds for 5 % damping"},
      {"exponential envelope that never rises",
       {{"envelope", "[envelope]\nshape = \"exponential\"\namplitude = 2.0\ndecay = 0.5\ngrowth = 0.5\n"}},
       "",
       "envelope.growth",
       "must exceed decay"},
      {"trapezoid longer than the motion",
       {{"envelope", "[envelope]\nshape = \"trapezoid\"\nrise = 5.0\nlevel = 15.0\n"}},
       "",
       "envelope.level",
       "must stay below the duration 20 s"},
      {"trapezoid as long as the motion, in figures rounded as written",
       {{"envelope", "[envelope]\nshape = \"trapezoid\"\nrise = 0.1\nlevel = 0.2\n"},
        {"motion", motionWith("duration = 20.0", "duration = 0.3")}},
       "",
       "envelope.level",
       "rise + level (0.3 s) must stay below the duration 0.3 s"},
      {"derived density undefined at the longest period",
       {{"motion", motionWith("duration = 20.0", "duration = 4.0")},
        {"envelope", "[envelope]\nshape = \"trapezoid\"\nrise = 2.0\nlevel = 1.0\n"}},
       "",
       "grid.last",
       "(duration + level) / 2 = 2.5 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ScratchDir dir;
    const Written w = deckIn(dir, problemText(c.changes, c.top));
    EXPECT_EQ(w.run.status, 2);
    EXPECT_EQ(w.run.stderrText.rfind("gmtool deck: problem.toml", 0), 0u) << w.run.stderrText;
    EXPECT_NE(w.run.stderrText.find(std::string(": ") + c.key + ": "), std::string::npos) << w.run.stderrText;
    EXPECT_NE(w.run.stderrText.find(c.reason), std::string::npos) << w.run.stderrText;
    EXPECT_EQ(w.files, std::vector<std::string>{"problem.toml"}) << "something was written";
  }
}

// What groundsim runs, but not as the file reads, is written and said; the
// check of the deck written warns of the same.
TEST(GmtoolDeck, WarnsWhereGroundsimDoesNotQuiteDoWhatTheFileSays) {
  const std::string motion = kBase.at("motion");
  struct Case {
    const char* rule;
    std::map<std::string, std::string> changes;
    std::string warning;    // what follows "gmtool deck: warning: problem.toml:"
    const char* checkKind;  // gmtool check's warning on the deck written
  };
  const Case cases[] = {
      {"grid periods below four steps",
       {{"motion", std::string(motion).replace(motion.find("0.01"), 4, "0.0125")}},
       "12: motion.dt: 0.0125 s resolves periods from four samples a cycle, 4 dt = 0.05 s, but the grid "
       "starts "
       "at 0.04 s: its shortest periods are matched on too few samples; dt of at most 0.01 s resolves the "
       "whole grid",
       "unresolved-periods"},
      {"grid periods below the Nyquist period",
       {{"motion", std::string(motion).replace(motion.find("0.01"), 4, "0.025")}},
       "12: motion.dt: records at dt 0.025 s hold no period below the Nyquist period 2 dt = 0.05 s, yet the "
       "grid starts at 0.04 s: its shortest periods are never matched; dt of at most 0.01 s resolves the "
       "whole "
       "grid",
       "below-nyquist"},
      {"a duration between two steps",
       {{"motion", std::string(motion).replace(motion.find("20.0"), 4, "20.005")}},
       "13: motion.duration: 20.005 s is not a whole number of steps of dt 0.01 s: groundsim's records end "
       "at "
       "20 s (2001 samples) and leave the last 0.005 s out; give a multiple of dt, such as 20 or 20.01 s",
       "duration-cut"},
      {"a target below the Nyquist period",
       {{"target", "[target]\npoints = [[0.01, 2.0], [0.5, 58.5], [5.0, 23.4]]\n"}},
       "21: target.points[1]: the target starts at 0.01 s, below the Nyquist period 2 dt = 0.02 s, where "
       "records at dt 0.01 s hold nothing: that part of the target is never matched",
       "below-nyquist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ScratchDir dir;
    const Written w = deckIn(dir, problemText(c.changes));
    EXPECT_EQ(w.run.status, 0);
    EXPECT_EQ(w.run.stderrText, "gmtool deck: warning: problem.toml:" + c.warning + "\n");
    ASSERT_TRUE(w.deck);
    const testsupport::CommandRun check = runGmtool({"check", "--json"}, dir.path());
    EXPECT_EQ(check.status, 1) << check.stdoutText;
    EXPECT_NE(check.stdoutText.find(std::string("\"kind\": \"") + c.checkKind + "\""), std::string::npos)
        << check.stdoutText;
  }
}

TEST(GmtoolDeck, ReportsMalformedTomlWithLineAndColumn) {
  ScratchDir dir;
  const Written w = deckIn(dir, "title = \"x\"\n[motion]\ndt = = 0.01\n");
  EXPECT_EQ(w.run.status, 2);
  EXPECT_EQ(w.run.stderrText.rfind("gmtool deck: problem.toml:3:", 0), 0u) << w.run.stderrText;
  EXPECT_FALSE(w.deck);
}

TEST(GmtoolDeck, ReportsAnUnreadableProblemFileWithoutWaitingOnIt) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"absent.toml", "gmtool deck: absent.toml: No such file or directory\n"},
      {"folder", "gmtool deck: folder: is a directory\n"},
      {"pipe", "gmtool deck: pipe: not a regular file\n"},
  };
  for (const auto& [file, message] : cases) {
    const testsupport::CommandRun run = runGmtool({"deck", file}, dir.path());
    EXPECT_EQ(run.status, 2) << file;
    EXPECT_EQ(run.stderrText, message);
  }
}

TEST(GmtoolDeck, RefusesAnExistingOutputUnlessForced) {
  ScratchDir dir;
  dir.write("DATA", "keep me\n");
  const Written refused = deckIn(dir, problemText({}));
  EXPECT_EQ(refused.run.status, 2);
  EXPECT_NE(refused.run.stderrText.find("DATA exists; give --force"), std::string::npos)
      << refused.run.stderrText;
  EXPECT_EQ(refused.deck, "keep me\n");

  const Written forced = deckIn(dir, problemText({}), {"--force"});
  EXPECT_EQ(forced.run.status, 0) << forced.run.stderrText;
  EXPECT_NE(forced.deck, "keep me\n");
  EXPECT_EQ(forced.files, (std::vector<std::string>{"DATA", "problem.toml"}));
}

TEST(GmtoolDeck, LeavesNothingWhenTheOutputCannotBeWritten) {
  ScratchDir dir;
  const Written w = deckIn(dir, problemText({}), {"-o", "missing/DATA"});
  EXPECT_EQ(w.run.status, 2);
  EXPECT_NE(w.run.stderrText.find("No such file or directory"), std::string::npos) << w.run.stderrText;
  EXPECT_EQ(w.files, std::vector<std::string>{"problem.toml"});
}

TEST(GmtoolDeck, WritesToStandardOutputWithADash) {
  ScratchDir dir;
  const Written w = deckIn(dir, problemText({}), {"-o", "-"});
  EXPECT_EQ(w.run.status, 0) << w.run.stderrText;
  EXPECT_EQ(w.run.stdoutText.substr(0, 1), "\n");  // the empty title record
  EXPECT_FALSE(w.deck);
  const Written named = deckIn(dir, problemText({}), {"-o", "other.deck"});
  EXPECT_EQ(dir.read("other.deck"), w.run.stdoutText);
}

// Every real field carries its decimal point: "20" in an F10.4 field would
// read as 0.0020.
TEST(GmtoolDeck, WritesEveryRealWithADecimalPoint) {
  ScratchDir dir;
  const Written w = deckIn(dir, problemText({}, "title = \"points\"\n"));
  ASSERT_EQ(w.run.status, 0) << w.run.stderrText;
  const std::string& deck = *w.deck;
  const std::string record3 = deck.substr(deck.find('\n', deck.find('\n') + 1) + 1, 70);
  EXPECT_EQ(record3, "    2        2.        8.       20.        0.        0.        0.    0");
}

}  // namespace
