#include "runtime/run_end.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/in_process.h"

namespace {

using testsupport::runInProcess;

TEST(RunEnd, StopsPrintOnlyTheirCode) {
  auto plain = runInProcess([] { runtime::stopRun(); });
  ASSERT_TRUE(plain.ended);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.stderrText, "");

  auto coded = runInProcess([] {
    runtime::RoutineScope scope("POLATE");  // a stop names no routines
    runtime::stopRun(1);
  });
  ASSERT_TRUE(coded.ended);
  EXPECT_EQ(coded.status, 1);
  EXPECT_EQ(coded.stderrText, "1\r\n");
}

TEST(RunEnd, CatalogueLinesAndStatuses) {
  using runtime::Message;
  struct Case {
    Message message;
    int n;
    const char* text;
  };
  const std::vector<Case> cases = {
      {Message::accessDenied, 9, "permission to access file denied"},
      {Message::recordTooLong, 22, "input record too long"},
      {Message::endOfFile, 24, "end-of-file during read"},
      {Message::fileNotFound, 29, "file not found"},
      {Message::openFailure, 30, "open failure"},
      {Message::writeError, 38, "error during write"},
      {Message::readError, 39, "error during read"},
      {Message::noSuchDevice, 42, "no such device"},
      {Message::badFileName, 43, "file name specification error"},
      {Message::listSyntaxError, 59, "list-directed I/O syntax error"},
      {Message::conversionError, 64, "input conversion error"},
  };
  for (const Case& c : cases) {
    auto end = runInProcess([&] { runtime::reportFatal(c.message, 5, "/home/run/DATA"); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, static_cast<int>(0xC0000000u + static_cast<unsigned>(c.n)));
    EXPECT_EQ(end.firstStderrLine(),
              "forrtl: severe (" + std::to_string(c.n) + "): " + c.text + ", unit 5, file /home/run/DATA");
  }
  auto eof = runInProcess([] { runtime::reportFatal(runtime::Message::endOfFile, -4, "CONIN$"); });
  EXPECT_EQ(eof.status, static_cast<int>(0xC0000018u));
  EXPECT_EQ(eof.firstStderrLine(), "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$");
}

TEST(RunEnd, MessagesWithoutFile) {
  auto bounds = runInProcess([] { runtime::boundsExceeded(); });
  EXPECT_EQ(bounds.status, static_cast<int>(0xC00000A1u));
  EXPECT_EQ(bounds.firstStderrLine(), "forrtl: severe (161): Program Exception - array bounds exceeded");

  auto power = runInProcess([] { runtime::reportFatal(runtime::Message::zeroToNegativePower); });
  EXPECT_EQ(power.status, testsupport::severeStatus(696));
  EXPECT_EQ(power.firstStderrLine(), "forrtl: severe (696): Real zero raised to negative power");
}

TEST(RunEnd, OperatingSystemTextPrecedesTheCatalogueLine) {
  auto end =
      runInProcess([] { runtime::reportFatal(runtime::Message::writeError, 7, "/home/run/ACCRES", ENOSPC); });
  EXPECT_EQ(end.status, testsupport::severeStatus(38));
  EXPECT_EQ(
      end.stderrText.rfind(std::string("forrtl: ") + std::strerror(ENOSPC) +
                               "\r\n"
                               "forrtl: severe (38): error during write, unit 7, file /home/run/ACCRES\r\n",
                           0),
      0u)
      << end.stderrText;
}

// Position of each name in the text after the first line, npos if absent.
size_t namedAt(const std::string& text, const char* name) {
  return text.find(std::string(name) + "\r\n", text.find("\r\n") + 2);
}

TEST(RunEnd, TracebackNamesActiveRoutinesInnermostFirst) {
  auto end = runInProcess([] {
    runtime::RoutineScope outer("MAIN");
    { runtime::RoutineScope finished("PLTX2"); }
    runtime::RoutineScope middle("matchMotion");
    runtime::RoutineScope inner("SPECT");
    runtime::boundsExceeded();
  });
  const std::string& text = end.stderrText;
  ASSERT_NE(namedAt(text, "SPECT"), std::string::npos) << text;
  EXPECT_LT(namedAt(text, "SPECT"), namedAt(text, "matchMotion"));
  EXPECT_LT(namedAt(text, "matchMotion"), namedAt(text, "MAIN"));
  EXPECT_NE(namedAt(text, "MAIN"), std::string::npos);
  EXPECT_EQ(namedAt(text, "PLTX2"), std::string::npos) << "a routine that has returned is not active";

  // Math errors carry the traceback too.
  auto math = runInProcess([] {
    runtime::RoutineScope scope("SVGW");
    runtime::reportMathError(runtime::MathError::singularity, "log");
  });
  EXPECT_EQ(math.status, 3);
  EXPECT_NE(math.stderrText.find("SVGW\r\n"), std::string::npos) << math.stderrText;
}

}  // namespace
