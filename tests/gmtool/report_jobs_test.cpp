// gmtool report --jobs: the motions are computed side by side, and every byte
// the command writes or prints is the same whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "recordfiles/accres.h"
#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::runGmtool;

// A suite of 24 motions (pairs, and past the page's ten coloured motions, so
// its grey layers are drawn too) as groundsim writes it.
std::unique_ptr<testsupport::ScratchDir> suiteOf24() {
  auto dir = std::make_unique<testsupport::ScratchDir>();
  std::string data = testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA");
  const std::string counts = "    1    5    2   50   20    0";
  data.replace(data.find(counts), counts.size(), "    1    1   24   50   20    0");
  dir->write("DATA", data);
  const testsupport::ProgramRun run = testsupport::runProgram(GROUNDSIM_EXE, *dir);
  EXPECT_EQ(run.status, 0) << run.stderrText;
  return dir;
}

struct Written {
  int status;
  std::string out, err;
  std::vector<std::string> files;
};

Written report(const testsupport::ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "report");
  const auto run = runGmtool(args, dir.path());
  Written w{run.status, run.stdoutText, run.stderrText, {}};
  for (const char* name : {"spectra.csv", "motions.csv", "report.html", "pairs.csv", "psd.csv"})
    w.files.push_back(dir.read(std::string("report/") + name).value_or("(none)"));
  return w;
}

TEST(ReportJobs, EveryFileAndTheSummaryAreTheSameWhateverTheThreads) {
  const auto suite = suiteOf24();
  const testsupport::ScratchDir& dir = *suite;
  const std::vector<std::vector<std::string>> optionSets = {
      {"--json"},
      {},
      {"--json", "--dense", "--components", "2", "--t1", "0.5", "--code", "srp3.7.1", "--psd-target",
       "rg1.60"},
  };
  for (const std::vector<std::string>& options : optionSets) {
    std::vector<std::string> one = options, seven = options, every = options;
    one.insert(one.end(), {"--jobs", "1"});
    seven.insert(seven.end(), {"--jobs", "7"});
    const Written a = report(dir, one), b = report(dir, seven), c = report(dir, every);
    SCOPED_TRACE(testing::PrintToString(options));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.files[2], "(none)");
    for (const Written* w : {&b, &c}) {
      EXPECT_EQ(w->status, a.status);
      EXPECT_EQ(w->out, a.out);
      EXPECT_EQ(w->err, a.err);
      for (size_t f = 0; f < a.files.size(); ++f) EXPECT_TRUE(w->files[f] == a.files[f]) << "file " << f;
    }
  }
}

// Of two pairs that cannot be used (a constant component has no
// correlation), the one a reading in order meets first is named, and nothing
// is written, on one thread or seven.
TEST(ReportJobs, TheFirstBadPairIsNamedWhateverTheThreads) {
  const auto suite = suiteOf24();
  const testsupport::ScratchDir& dir = *suite;
  std::vector<recordfiles::Motion> motions = recordfiles::readAccres(dir.path() / "ACCRES", 2001, 24);
  for (size_t m : {19u, 5u}) std::fill(motions[m].begin(), motions[m].end(), 0.0);  // pairs 10 and 3
  dir.write("ACCRES", recordfiles::formatAccres(motions));
  std::vector<testsupport::CommandRun> runs;
  for (const char* jobs : {"1", "7"})
    runs.push_back(runGmtool({"report", "--components", "2", "--jobs", jobs}, dir.path()));
  EXPECT_EQ(runs[0].status, 2);
  EXPECT_NE(runs[0].stderrText.find("pair 3 "), std::string::npos) << runs[0].stderrText;
  EXPECT_EQ(runs[1].status, runs[0].status);
  EXPECT_EQ(runs[1].stderrText, runs[0].stderrText);
  EXPECT_FALSE(dir.read("report/report.html"));
  const auto zero = runGmtool({"report", "--jobs", "0"}, dir.path());
  EXPECT_EQ(zero.status, 2);
  EXPECT_NE(zero.stderrText.find("--jobs"), std::string::npos) << zero.stderrText;
}

}  // namespace
