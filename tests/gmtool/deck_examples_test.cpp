// Every groundsim example has a problem file from which gmtool deck writes a
// deck that gives the same "ACCRES" bytes as the shipped one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;

std::string accresOf(const std::string& deck) {
  ScratchDir dir;
  dir.write("DATA", deck);
  const testsupport::ProgramRun run = testsupport::runProgram(GROUNDSIM_EXE, dir);
  EXPECT_EQ(run.status, 0) << run.stderrText;
  return dir.read("ACCRES").value_or("");
}

// Line breaks and runs of blanks as single blanks, so that a wrapped phrase is found.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (!blank) {
      out += c;
    } else if (out.empty() || out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

std::vector<std::string> exampleNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(PROJECT_SOURCE_DIR) / "examples/groundsim"))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GmtoolDeckExamples, GiveTheShippedDecksAccresAndTheirNotesTellItsLength) {
  const std::vector<std::string> names = exampleNames();
  ASSERT_GE(names.size(), 4u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string folder = "examples/groundsim/" + name + "/";
    ScratchDir dir;
    dir.write("problem.toml", testsupport::readSourceFile(folder + "problem.toml"));
    const testsupport::CommandRun run = testsupport::runGmtool({"deck", "problem.toml"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string shipped = testsupport::readSourceFile(folder + "DATA");
    const std::string accres = accresOf(shipped);
    ASSERT_FALSE(accres.empty());
    EXPECT_TRUE(accresOf(dir.read("DATA").value_or("")) == accres) << "ACCRES differs";

    const long lines = std::count(accres.begin(), accres.end(), '\n');
    const std::string notes = oneLine(testsupport::readSourceFile(folder + "NOTES.md"));
    EXPECT_NE(notes.find(std::to_string(lines) + " lines"), std::string::npos)
        << "NOTES.md: " << lines << " lines";
  }
}

// The design-target example's deck is gmtool's own output, not a copy by hand.
TEST(GmtoolDeckExamples, EurocodeDeckIsWhatGmtoolWrites) {
  ScratchDir dir;
  dir.write("problem.toml", testsupport::readSourceFile("examples/groundsim/eurocode-8/problem.toml"));
  ASSERT_EQ(testsupport::runGmtool({"deck", "problem.toml"}, dir.path()).status, 0);
  EXPECT_EQ(dir.read("DATA"), testsupport::readSourceFile("examples/groundsim/eurocode-8/DATA"));
}

// The complete example of the problem-file reference is a valid problem.
TEST(GmtoolDeckExamples, TheReferencesCompleteExampleWritesADeck) {
  const std::string doc = testsupport::readSourceFile("docs/problem-toml.md");
  const size_t start = doc.find("```toml\n");
  ASSERT_NE(start, std::string::npos);
  const size_t body = start + 8;
  ScratchDir dir;
  dir.write("problem.toml", doc.substr(body, doc.find("```", body) - body));
  const testsupport::CommandRun run = testsupport::runGmtool({"deck", "problem.toml"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.stderrText;
  EXPECT_FALSE(accresOf(dir.read("DATA").value_or("")).empty());
}

}  // namespace
