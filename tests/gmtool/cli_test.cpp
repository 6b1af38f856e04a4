// The command line every command shares: help, version, usage errors.
#include <gtest/gtest.h>

#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

TEST(GmtoolCli, HelpVersionAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* stderrStart;
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"--version"}, 0, ""},
      {{}, 2, "gmtool: "},
      {{"nosuchcommand"}, 2, "gmtool: "},
      {{"deck", "--nosuchflag"}, 2, "gmtool deck: "},
  };
  for (const Case& c : cases) {
    testsupport::ScratchDir dir;
    const testsupport::CommandRun run = testsupport::runGmtool(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << run.stderrText;
    EXPECT_EQ(run.stderrText.substr(0, std::string(c.stderrStart).size()), c.stderrStart) << run.stderrText;
  }
}

// report, export and refine all read a run's ACCRES: before groundsim has
// written it, each says so.
TEST(GmtoolCli, ACommandThatReadsARunBeforeGroundsimSaysToRunItFirst) {
  testsupport::ScratchDir dir;
  dir.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  for (const char* command : {"report", "export", "refine"}) {
    const testsupport::CommandRun run = testsupport::runGmtool({command, "."}, dir.path());
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_EQ(run.stderrText, std::string("gmtool ") + command +
                                  ": ./ACCRES: no such file: run groundsim in . first (it writes ACCRES from "
                                  "the deck DATA)\n");
  }
}

TEST(GmtoolCli, VersionNamesTheTool) {
  testsupport::ScratchDir dir;
  EXPECT_EQ(testsupport::runGmtool({"--version"}, dir.path()).stdoutText.rfind("gmtool ", 0), 0u);
}

}  // namespace
