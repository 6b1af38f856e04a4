// The rule every command's output folder follows, in-process: what may be
// replaced, what is refused, and that a refused or abandoned folder is left
// exactly as it was.
#include "gmtool/output_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gmtool/command.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using gmtool::OutputFolder;
using testsupport::ScratchDir;

bool isResultFile(std::string_view name) { return name == "a.txt" || name == "b.txt"; }
const gmtool::OutputKind kResult = {"a result", isResultFile};

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The message the rule refuses with, or "" when it lets the folder be replaced.
std::string refusal(const fs::path& out, const fs::path& input, const gmtool::OutputKind& kind = kResult) {
  try {
    OutputFolder folder(out, input, kind);
  } catch (const gmtool::CommandError& error) {
    EXPECT_EQ(error.status, gmtool::kUsageError);
    return error.what();
  }
  return "";
}

TEST(OutputFolder, WhatMayBeReplaced) {
  ScratchDir dir;
  const fs::path d = dir.path();
  fs::create_directories(d / "input");
  dir.write("input/DATA", "deck");
  fs::create_directories(d / "earlier");
  dir.write("earlier/a.txt", "1");
  fs::create_directories(d / "empty");
  fs::create_directories(d / "foreign");
  dir.write("foreign/a.txt", "1");
  dir.write("foreign/c.txt", "mine");
  fs::create_directories(d / "folder-named-a/a.txt");
  fs::create_symlink(d / "earlier" / "a.txt", d / "linked-file");
  fs::create_directories(d / "links");
  fs::create_symlink(d / "earlier" / "a.txt", d / "links" / "a.txt");
  fs::create_directory_symlink(d / "earlier", d / "linked-folder");
  dir.write("file", "");
  const auto everything = [](std::string_view) { return true; };
  const gmtool::OutputKind anything = {"anything", everything};
  const struct {
    fs::path out, input;
    std::string says;  // "" when replaceable
    gmtool::OutputKind kind = kResult;
  } cases[] = {
      {d / "new", d / "input", ""},
      {d / "earlier", d / "input", ""},
      {d / "empty", d / "input", ""},
      {d / "foreign", d / "input", "holds c.txt, which is not part of a result; not replaced"},
      {d / "folder-named-a", d / "input", "holds a.txt, which is not part of a result; not replaced"},
      {d / "links", d / "input", "holds a.txt, which is not part of a result; not replaced"},
      {d / "file", d / "input", "exists and is not a result folder; not replaced"},
      {d / "linked-folder", d / "input", "exists and is not a result folder; not replaced"},
      {d / "linked-file", d / "input", "exists and is not a result folder; not replaced"},
      // The input itself or the folder of an input file, however spelt, even
      // where every file there is one the kind writes.
      {d / "input", d / "input", "the output folder may not be, or contain, ", anything},
      {d / "input" / ".." / "input", d / "input", "the output folder may not be, or contain, ", anything},
      {d / "input", d / "input" / "DATA", "the output folder may not be, or contain, ", anything},
      {d / "input", d / "earlier" / ".." / "input", "the output folder may not be, or contain, ", anything},
      {d / "input" / "sub", d / "input", "", anything},
  };
  for (const auto& c : cases) {
    const std::string said = refusal(c.out, c.input, c.kind);
    if (c.says.empty())
      EXPECT_EQ(said, "") << c.out;
    else
      EXPECT_EQ(said.rfind(c.out.string() + ": " + c.says, 0), 0u) << c.out << ": " << said;
  }
  EXPECT_EQ(namesIn(d / "foreign"), (std::vector<std::string>{"a.txt", "c.txt"}));
  EXPECT_EQ(namesIn(d / "input"), std::vector<std::string>{"DATA"});
}

TEST(OutputFolder, CommitReplacesTheFolderWithTheStagedFilesAlone) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "out");
  dir.write("out/a.txt", "old");
  dir.write("out/b.txt", "old");
  OutputFolder folder(dir.path() / "out", dir.path() / "input", kResult);
  const fs::path staged = folder.write("a.txt", "new");
  EXPECT_EQ(dir.read("out/a.txt"), "old");  // nothing shows before the commit
  EXPECT_TRUE(fs::exists(staged));
  folder.commit();
  EXPECT_EQ(namesIn(dir.path() / "out"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(dir.read("out/a.txt"), "new");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out"});
}

// The rule holds at the moment of replacing too: a file that appeared while
// the command worked stops the commit, and the folder stays as it was.
TEST(OutputFolder, CommitChecksTheRuleAgain) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "out");
  dir.write("out/a.txt", "old");
  {
    OutputFolder folder(dir.path() / "out", dir.path() / "input", kResult);
    folder.write("a.txt", "new");
    dir.write("out/notes.txt", "written meanwhile");
    EXPECT_THROW(folder.commit(), gmtool::CommandError);
  }
  EXPECT_EQ(namesIn(dir.path() / "out"), (std::vector<std::string>{"a.txt", "notes.txt"}));
  EXPECT_EQ(dir.read("out/a.txt"), "old");
  // The staged folder is removed with the abandoned command.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out"});
}

TEST(OutputFolder, AFolderNeverCommittedLeavesNoTrace) {
  ScratchDir dir;
  {
    OutputFolder folder(dir.path() / "out", dir.path() / "input", kResult);
    folder.write("a.txt", "new");
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
}

// A name the kind does not own would make the folder one the command refuses
// to replace the next time.
TEST(OutputFolder, OnlyTheKindsOwnFilesAreWritten) {
  ScratchDir dir;
  OutputFolder folder(dir.path() / "out", dir.path() / "input", kResult);
  EXPECT_THROW(folder.write("c.txt", ""), std::logic_error);
}

}  // namespace
