#include "textio/connection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/math_checked.h"
#include "runtime/run_end.h"
#include "tests/support/diagnostics.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"
#include "textio/layout.h"
#include "textio/record_writer.h"

namespace {

using testsupport::severeLine;

namespace fs = std::filesystem;
using testsupport::runInProcess;
using testsupport::ScratchDir;

// Runs each test inside a scratch directory, as the programs run in theirs.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
    cwd_ = fs::current_path().string();
  }
  void TearDown() override {
    textio::abandonAllFiles();
    fs::current_path(saved_);
  }
  std::string full(const std::string& name) const { return cwd_ + "/" + name; }

  ScratchDir dir_;
  fs::path saved_;
  std::string cwd_;
};

std::vector<std::string> readAll(textio::Connection& file) {
  std::vector<std::string> records;
  std::string record;
  while (textio::readRecord(file, record)) records.push_back(record);
  return records;
}

TEST_F(ConnectionTest, OpenOrCreateMakesAMissingFileEmpty) {
  textio::Connection& data = textio::openFile(5, "DATA", textio::OpenMode::openOrCreate);
  EXPECT_EQ(data.unit, 5);
  EXPECT_EQ(data.path, full("DATA"));
  EXPECT_TRUE(readAll(data).empty());
  EXPECT_EQ(dir_.read("DATA"), "");
}

TEST_F(ConnectionTest, RecordsEndAtLineFeedWithCarriageReturnDropped) {
  const std::string longLine(100000, 'x');  // longer than one read of the connection
  struct Case {
    std::string bytes;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"\n", {""}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"x\r\r\ny\r", {"x\r", "y\r"}},
      {longLine + "\r\n" + longLine, {longLine, longLine}},
  };
  for (const Case& c : cases) {
    dir_.write("DATA", c.bytes);
    textio::Connection& data = textio::openFile(5, "DATA", textio::OpenMode::openOrCreate);
    EXPECT_EQ(readAll(data), c.records) << c.bytes.substr(0, 20);
    textio::closeAllFiles();
    EXPECT_EQ(dir_.read("DATA"), c.bytes) << "open or create keeps the contents";
  }
}

TEST_F(ConnectionTest, ReplaceTruncatesBeforeAnythingIsWritten) {
  dir_.write("ACCRES", "an earlier run\r\n");
  textio::Connection& accres = textio::openFile(7, "ACCRES", textio::OpenMode::replace);
  EXPECT_EQ(dir_.read("ACCRES"), "");
  textio::writeRecord(accres, "new");
  textio::closeAllFiles();
  EXPECT_EQ(dir_.read("ACCRES"), "new\r\n");

  // Absolute names are shown as given.
  std::string absolute = full("RESU.DAT");
  EXPECT_EQ(textio::openFile(2, absolute, textio::OpenMode::replace).path, absolute);
}

TEST_F(ConnectionTest, OpenFailuresByTheSystemsReason) {
  fs::create_directory("sub");
  dir_.write("plain", "");
  const std::string longName(300, 'n');
  const std::string isDirectory = std::string("forrtl: ") + std::strerror(EISDIR) + "\r\n";
  struct Case {
    int unit;
    std::string name;
    textio::OpenMode mode;
    int n;
    std::string stderrStart;
  };
  const std::vector<Case> cases = {
      {7, "nodir/ACCRES", textio::OpenMode::replace, 29,
       severeLine(29, "file not found", 7, full("nodir/ACCRES")) + "\r\n"},
      {5, "nodir/DATA", textio::OpenMode::openOrCreate, 29,
       severeLine(29, "file not found", 5, full("nodir/DATA")) + "\r\n"},
      {5, "plain/DATA", textio::OpenMode::openOrCreate, 29,
       severeLine(29, "file not found", 5, full("plain/DATA")) + "\r\n"},
      {5, "sub", textio::OpenMode::openOrCreate, 30,
       isDirectory + severeLine(30, "open failure", 5, full("sub")) + "\r\n"},
      {2, "sub", textio::OpenMode::replace, 30,
       isDirectory + severeLine(30, "open failure", 2, full("sub")) + "\r\n"},
      {4, longName, textio::OpenMode::replace, 43,
       severeLine(43, "file name specification error", 4, full(longName)) + "\r\n"},
  };
  for (const Case& c : cases) {
    auto end = runInProcess([&] { textio::openFile(c.unit, c.name, c.mode); });
    ASSERT_TRUE(end.ended) << c.name;
    EXPECT_EQ(end.status, testsupport::severeStatus(c.n)) << c.name;
    EXPECT_EQ(end.stderrText.substr(0, c.stderrStart.size()), c.stderrStart) << c.name;
  }
}

TEST_F(ConnectionTest, WriteFailureIsMessage38WithTheSystemsText) {
  fs::create_symlink("/dev/full", "full");
  const std::string expected = std::string("forrtl: ") + std::strerror(ENOSPC) +
                               "\r\nforrtl: severe (38): error during write, unit 7, file " + full("full") +
                               "\r\n";
  const textio::RecordLayout layout = textio::parseLayout("(F15.4)");
  struct Case {
    const char* when;
    std::function<void(textio::Connection&)> write;
    const char* before;  // what the run printed before the failing write
  };
  bool passedTheFailure = false;
  const std::vector<Case> cases = {
      // A write statement hands its records over when it ends.
      {"at the end of a statement",
       [&](textio::Connection& file) {
         textio::RecordWriter writer(file);
         writer.beginStatement(layout);
         writer.transfer(1.0);
         writer.endStatement();
         passedTheFailure = true;
       },
       ""},
      // A long statement hands over a piece whenever 64 KiB are pending.
      {"inside a long statement",
       [&](textio::Connection& file) {
         textio::RecordWriter writer(file);
         writer.beginStatement(layout);
         for (int i = 0; i < 5000; ++i) writer.transfer(1.0);
         passedTheFailure = true;
       },
       ""},
      // Records appended outside a statement are handed over at the stop.
      {"at the stop with a code",
       [&](textio::Connection& file) {
         textio::writeRecord(file, "1.0");
         runtime::stopRun(1);
       },
       "1\r\n"},
  };
  for (const Case& c : cases) {
    passedTheFailure = false;
    auto end = runInProcess([&] { c.write(textio::openFile(7, "full", textio::OpenMode::replace)); });
    ASSERT_TRUE(end.ended) << c.when;
    EXPECT_FALSE(passedTheFailure) << c.when;
    EXPECT_EQ(end.status, testsupport::severeStatus(38)) << c.when;
    EXPECT_EQ(end.stderrText.rfind(c.before + expected, 0), 0u) << c.when << ": " << end.stderrText;
  }
}

TEST_F(ConnectionTest, CompletedRecordsSurviveEveryEnd) {
  const textio::RecordLayout layout = textio::parseLayout("(F15.4)");
  struct Case {
    const char* kind;
    std::function<void()> end;
  };
  const std::vector<Case> cases = {
      {"plain stop", [] { runtime::stopRun(); }},
      {"stop with a code", [] { runtime::stopRun(1); }},
      {"fatal failure", [] { runtime::reportFatal(runtime::Message::endOfFile, 5, "DATA"); }},
      {"bounds violation", [] { runtime::boundsExceeded(); }},
      {"math error", [] { runtime::mathLog(0.0); }},
  };
  for (const Case& c : cases) {
    auto end = runInProcess([&] {
      textio::RecordWriter writer(textio::openFile(7, "ACCRES", textio::OpenMode::replace));
      for (double x : {1.0, 2.0}) {
        writer.beginStatement(layout);
        writer.transfer(x);
        writer.endStatement();
      }
      c.end();
    });
    ASSERT_TRUE(end.ended) << c.kind;
    EXPECT_EQ(dir_.read("ACCRES"), "         1.0000\r\n         2.0000\r\n") << c.kind;
  }
}

TEST_F(ConnectionTest, StandardInputIsUnitMinus4NamedConin) {
  textio::Connection& console = textio::standardInput();
  EXPECT_EQ(console.unit, -4);
  EXPECT_EQ(console.path, "CONIN$");
  EXPECT_EQ(&textio::standardInput(), &console);
}

}  // namespace
