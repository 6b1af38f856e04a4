// gmtool reached through a symlink finds groundsim beside the link first,
// then beside the file the link resolves to; a bare name is the one PATH
// finds, and an argv[0] that leads elsewhere is not followed.
#include "gmtool/program_location.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;

void writeExecutable(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
  fs::permissions(file, fs::perms::owner_all);
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// opt/gm/bin/gmtool is the program; bin/gmtool links to it; other/gmtool is
// another file of the same name.
TEST(ProgramLocation, FolderOfTheStartedPathThenOfItsTarget) {
  ScratchDir root;
  const fs::path top = fs::canonical(root.path());
  const fs::path target = top / "opt/gm/bin/gmtool", link = top / "bin/gmtool";
  writeExecutable(target, "");
  writeExecutable(top / "other/gmtool", "");
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
  const struct {
    std::string startedAs, searchPath;
    std::vector<fs::path> folders;
  } cases[] = {
      {link.string(), "", {top / "bin", top / "opt/gm/bin"}},
      {"gmtool", "/nonexistent::" + (top / "bin").string(), {top / "bin", top / "opt/gm/bin"}},
      {"gmtool", (top / "other").string() + ":" + (top / "bin").string(), {top / "opt/gm/bin"}},
      {target.string(), "", {top / "opt/gm/bin"}},
      {(top / "other/gmtool").string(), "", {top / "opt/gm/bin"}},
      {"gmtool", "", {top / "opt/gm/bin"}},
      {"", (top / "bin").string(), {top / "opt/gm/bin"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gmtool::besideFolders(c.startedAs, c.searchPath, target), c.folders)
        << c.startedAs << " on " << c.searchPath;
}

// The real gmtool through a link in another folder, started by its path and
// by its name on PATH: the stand-in groundsim beside the link runs.
TEST(ProgramLocation, SuiteRunsTheGroundsimBesideTheLink) {
  ScratchDir root;
  const fs::path bin = root.path() / "bin";
  fs::create_directories(bin);
  fs::create_symlink(GMTOOL_EXE, bin / "gmtool");
  writeExecutable(bin / "groundsim", "#!/bin/sh\necho beside the link\n");
  std::ofstream(root.path() / "DATA") << testsupport::readSourceFile("tests/groundsim/decks/case-seven.DATA");
  const std::vector<std::string> startedBy[] = {
      {(bin / "gmtool").string()},
      {"/usr/bin/env", "PATH=" + bin.string(), "gmtool"},
  };
  for (std::vector<std::string> argv : startedBy) {
    fs::remove(root.path() / "groundsim.log");
    argv.insert(argv.end(), {"suite", "."});
    const testsupport::CommandRun run = testsupport::runCommand(argv, root.path());
    EXPECT_EQ(run.status, 0) << argv.front() << ": " << run.stderrText;
    EXPECT_EQ(readFile(root.path() / "groundsim.log"), "beside the link\n") << argv.front();
  }
  fs::remove(bin / "groundsim");
  const testsupport::CommandRun missing =
      testsupport::runCommand({(bin / "gmtool").string(), "suite", "."}, root.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.stderrText.find("looked in " + bin.string() + ", " +
                                    fs::canonical(GMTOOL_EXE).parent_path().string()),
            std::string::npos)
      << missing.stderrText;
}

}  // namespace
