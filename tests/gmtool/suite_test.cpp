// gmtool suite on a dozen decks: each directory's result is the one a single
// groundsim run gives, shards partition the set, a failing deck is reported
// without stopping the others, an interrupt stops the runs and names them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;

// Nine decks of the groundsim tests and the three examples; "target-short"
// is one groundsim stops on with status 1.
std::vector<std::pair<std::string, std::string>> dozenDecks() {
  std::vector<std::pair<std::string, std::string>> decks;
  for (const char* name : {"abandoned-first", "case-seven", "density-points", "generated-grid", "listed-grid",
                           "no-motions", "odd-fields", "short-periods", "target-short"})
    decks.emplace_back(name,
                       testsupport::readSourceFile(std::string("tests/groundsim/decks/") + name + ".DATA"));
  for (const char* name : {"density-points", "design-spectrum", "listed-grid"})
    decks.emplace_back(std::string("example-") + name,
                       testsupport::readSourceFile(std::string("examples/groundsim/") + name + "/DATA"));
  return decks;
}

void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each deck in root/<name>/DATA; returns the directories' names, sorted.
std::vector<std::string> writeDecks(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& [name, deck] : dozenDecks()) {
    writeFile(root / name / "DATA", deck);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

testsupport::CommandRun suite(const fs::path& root, const std::vector<std::string>& names,
                              std::vector<std::string> options) {
  std::vector<std::string> args{"suite", "--groundsim", GROUNDSIM_EXE};
  args.insert(args.end(), options.begin(), options.end());
  for (const std::string& name : names) args.push_back(name);
  return testsupport::runGmtool(args, root);
}

struct Row {
  std::string status, motions, ratio, message;
};

// The table's rows by directory, its columns found by the header's words.
std::map<std::string, Row> tableRows(const std::string& table) {
  std::istringstream lines(table);
  std::string header;
  std::getline(lines, header);
  const auto column = [&](const char* word) { return header.find(word); };
  const size_t status = column("status"), motions = column("motions"), time = column("time_s"),
               ratio = column("mean_ratio_min"), message = column("message");
  const auto cell = [](const std::string& line, size_t from, size_t to) {
    if (from >= line.size()) return std::string();
    std::string text = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  std::map<std::string, Row> rows;
  for (std::string line; std::getline(lines, line);) {
    Row row{cell(line, status, motions), cell(line, motions, time),
            ratio == std::string::npos ? "" : cell(line, ratio, message),
            cell(line, message, std::string::npos)};
    rows[cell(line, 0, status)] = row;
  }
  return rows;
}

TEST(Suite, EachDirectoryHoldsWhatASingleRunWrites) {
  ScratchDir root;
  std::vector<std::string> names = writeDecks(root.path());
  fs::create_directories(root.path() / "no-deck");
  std::vector<std::string> args = names;
  args.push_back("no-deck");
  args.push_back("./listed-grid/");  // the same directory again
  const auto run = suite(root.path(), args, {"--jobs", "4"});
  EXPECT_EQ(run.status, 1) << run.stderrText;  // target-short failed
  EXPECT_NE(run.stderrText.find("no-deck: no DATA, skipped"), std::string::npos) << run.stderrText;
  EXPECT_NE(run.stderrText.find("same directory as"), std::string::npos) << run.stderrText;
  EXPECT_NE(run.stderrText.find("[12/12] "), std::string::npos) << run.stderrText;

  const std::map<std::string, Row> rows = tableRows(run.stdoutText);
  ASSERT_EQ(rows.size(), names.size()) << run.stdoutText;
  for (const std::string& name : names) {
    ScratchDir single;
    single.write("DATA", readFile(root.path() / name / "DATA"));
    const testsupport::ProgramRun alone = testsupport::runProgram(GROUNDSIM_EXE, single);
    ASSERT_TRUE(rows.count(name)) << name << "\n" << run.stdoutText;
    const Row& row = rows.at(name);
    EXPECT_EQ(row.status, std::to_string(alone.status)) << name;
    EXPECT_EQ(row.message, alone.firstStderrLine()) << name;
    EXPECT_EQ(readFile(root.path() / name / "ACCRES"), single.read("ACCRES").value_or("")) << name;
    if (alone.status == 0) {
      const std::string n = row.motions.substr(0, row.motions.find('/'));
      EXPECT_EQ(row.motions, n + "/" + n) << name;
    }
  }
  EXPECT_EQ(rows.at("target-short").status, "1");
  EXPECT_EQ(rows.at("generated-grid").motions, "2/2");
}

TEST(Suite, ShardsPartitionTheSortedDirectories) {
  ScratchDir root;
  const std::vector<std::string> names = writeDecks(root.path());
  std::set<std::string> seen;
  for (size_t k = 0; k < 3; ++k) {
    const auto run = suite(root.path(), names, {"--shard", std::to_string(k) + "/3", "--jobs", "2"});
    std::vector<std::string> share;
    for (const auto& [dir, row] : tableRows(run.stdoutText)) share.push_back(dir);
    std::vector<std::string> expected;
    for (size_t i = k; i < names.size(); i += 3) expected.push_back(names[i]);
    EXPECT_EQ(share, expected) << "shard " << k;
    for (const std::string& dir : share) EXPECT_TRUE(seen.insert(dir).second) << dir << " in two shards";
  }
  EXPECT_EQ(seen.size(), names.size());
  for (const char* bad : {"3/3", "1", "a/3", "-1/3", "0/0", "1/2/3"}) {
    const auto run = suite(root.path(), names, {"--shard", bad});
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(run.stderrText.rfind("gmtool suite: --shard", 0), 0u) << bad << ": " << run.stderrText;
  }
}

TEST(Suite, SkipDoneRerunsOnlyWhatIsIncompleteOrStale) {
  ScratchDir root;
  const std::vector<std::string> names = writeDecks(root.path());
  ASSERT_EQ(suite(root.path(), names, {}).status, 1);
  // A deck edited after its run, and a result cut short.
  fs::last_write_time(root.path() / "case-seven" / "DATA",
                      fs::last_write_time(root.path() / "case-seven" / "ACCRES") + std::chrono::hours(1));
  const std::string accres = readFile(root.path() / "listed-grid" / "ACCRES");
  writeFile(root.path() / "listed-grid" / "ACCRES", accres.substr(0, accres.size() / 2));

  const auto rerun = suite(root.path(), names, {"--skip-done"});
  std::set<std::string> ran;
  for (const auto& [dir, row] : tableRows(rerun.stdoutText)) ran.insert(dir);
  EXPECT_EQ(ran, (std::set<std::string>{"case-seven", "listed-grid", "target-short"})) << rerun.stdoutText;
  EXPECT_NE(rerun.stderrText.find("generated-grid: ACCRES complete, skipped"), std::string::npos);
  EXPECT_EQ(readFile(root.path() / "listed-grid" / "ACCRES"), accres);
}

// --report writes each directory's report and shows its suite-mean minimum
// ratio, the figure `report --json` gives for it to three decimals ("-"
// without a target); the runs' own statuses decide the exit.
TEST(Suite, ReportColumnIsTheReportsSuiteMeanMinimum) {
  ScratchDir root;
  writeDecks(root.path());
  const auto run = suite(root.path(), {"listed-grid", "case-seven", "density-points"}, {"--report"});
  EXPECT_EQ(run.status, 0) << run.stderrText;
  const std::map<std::string, Row> rows = tableRows(run.stdoutText);
  ASSERT_EQ(rows.size(), 3u) << run.stdoutText;
  for (const auto& [dir, row] : rows) {
    EXPECT_EQ(row.status, "0") << dir;
    EXPECT_TRUE(fs::is_regular_file(root.path() / dir / "report" / "report.html")) << dir;
    const auto report =
        testsupport::runGmtool({"report", dir, "--json", "--out", dir + "/again"}, root.path());
    ASSERT_EQ(report.status, 0) << report.stderrText;
    const nlohmann::json figure = nlohmann::json::parse(report.stdoutText)["mean_ratio_min"];
    if (figure.is_null()) {
      EXPECT_EQ(row.ratio, "-") << dir;
      continue;
    }
    EXPECT_EQ(row.ratio.size(), row.ratio.find('.') + 4) << dir << ": " << row.ratio;  // three decimals
    EXPECT_NEAR(std::stod(row.ratio), figure.get<double>(), 0.0005) << dir;
  }
  // listed-grid has a target, density-points none.
  EXPECT_NE(rows.at("listed-grid").ratio, "-");
  EXPECT_EQ(rows.at("density-points").ratio, "-");
}

// Stand-ins for groundsim show where each run starts and what it reads: pwd
// prints its directory, cat copies its input (none, or it would wait).
TEST(Suite, EachRunStartsInItsOwnDirectoryWithNoInput) {
  ScratchDir root;
  writeDecks(root.path());
  const auto pwd =
      testsupport::runGmtool({"suite", "--groundsim", "/bin/pwd", "case-seven", "listed-grid"}, root.path());
  const std::map<std::string, Row> rows = tableRows(pwd.stdoutText);
  ASSERT_EQ(rows.size(), 2u) << pwd.stdoutText << pwd.stderrText;
  for (const auto& [dir, row] : rows) EXPECT_EQ(row.message, fs::canonical(root.path() / dir).string());
  const auto cat =
      testsupport::runGmtool({"suite", "--groundsim", "/bin/cat", "case-seven"}, root.path(), "input");
  EXPECT_EQ(cat.status, 0) << cat.stderrText;
  EXPECT_EQ(readFile(root.path() / "case-seven" / "groundsim.log"), "");
}

TEST(Suite, RefusesWhatItCannotRun) {
  ScratchDir root;
  writeDecks(root.path());
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"suite", "--groundsim", "/nonexistent/groundsim", "listed-grid"},
       "--groundsim /nonexistent/groundsim"},
      {{"suite", "--groundsim", GROUNDSIM_EXE, "no-such-dir"}, "no-such-dir: not a directory"},
      {{"suite", "--groundsim", GROUNDSIM_EXE, "--jobs", "0", "listed-grid"},
       "gmtool suite: --jobs must be at least 1\n"},
      {{"suite", "--groundsim", GROUNDSIM_EXE, "--jobs", "-1", "listed-grid"},
       "gmtool suite: --jobs must be at least 1\n"},
  };
  for (const auto& c : cases) {
    const auto run = testsupport::runGmtool(c.args, root.path());
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
  }
}

// A deck that runs for many seconds: 99 motions of 30 s at 0.005 s, 40 cycles each.
std::string slowDeck() {
  std::istringstream lines(testsupport::readSourceFile("tests/groundsim/decks/generated-grid.DATA"));
  std::string deck;
  int number = 0;
  for (std::string line; std::getline(lines, line); ++number) {
    if (number == 2) line = "    2              3.0000   30.0000    0.0000    0.0000    0.0000    0";
    if (number == 3) line = "    0.0050    0.3000    0.1234    3   40   99  100    7    0";
    deck += line + '\n';
  }
  return deck;
}

TEST(Suite, InterruptStopsTheRunsAndNamesThem) {
  ScratchDir root, io;
  for (const char* name : {"a", "b", "c", "d"}) writeFile(root.path() / name / "DATA", slowDeck());
  const fs::path err = io.path() / "stderr", out = io.path() / "stdout";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0 || chdir(root.path().c_str()) != 0) _exit(127);
    dup2(outFd, 1);
    dup2(errFd, 2);
    execl(GMTOOL_EXE, GMTOOL_EXE, "suite", "--groundsim", GROUNDSIM_EXE, "--jobs", "3", "a", "b", "c", "d",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto started = [&] {
    for (const char* name : {"a", "b", "c"})
      if (!fs::exists(root.path() / name / "ACCRES") || fs::file_size(root.path() / name / "ACCRES") == 0)
        return false;
    return true;
  };
  for (int i = 0; i < 200 && !started(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(started());
  kill(pid, SIGINT);
  int waitStatus = 0;
  for (int i = 0; i < 400 && waitpid(pid, &waitStatus, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(WIFEXITED(waitStatus)) << "gmtool suite did not end after SIGINT";
  EXPECT_EQ(WEXITSTATUS(waitStatus), 130);

  const std::string stderrText = readFile(err);
  for (const char* name : {"a", "b", "c"})
    EXPECT_NE(stderrText.find(std::string("incomplete: ") + name + "\n"), std::string::npos) << stderrText;
  EXPECT_NE(stderrText.find("not started: d\n"), std::string::npos) << stderrText;
  EXPECT_FALSE(fs::exists(root.path() / "d" / "ACCRES"));
  const std::map<std::string, Row> rows = tableRows(readFile(out));
  EXPECT_EQ(rows.at("a").status, "stopped");
  EXPECT_EQ(rows.at("d").status, "not run");
  // Nothing writes any more: the runs were stopped, not left behind.
  const auto size = fs::file_size(root.path() / "a" / "ACCRES");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(fs::file_size(root.path() / "a" / "ACCRES"), size);
}

}  // namespace
