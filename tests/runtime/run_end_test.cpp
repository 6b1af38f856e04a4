#include "runtime/run_end.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/diagnostic_text.h"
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

// The end raised by `raise`, taken in a run context that prints nothing.
runtime::RunEnd takenQuietly(const std::function<void()>& raise) {
  runtime::RunContext quiet;
  runtime::ActiveRun active(quiet);
  std::optional<runtime::RunEnd> taken;
  try {
    raise();
  } catch (const runtime::RunEnd& end) {
    taken = end;
  }
  return taken.value();
}

TEST(RunEnd, CarriesItsValuesAndTheThreadsRunPrintsThemRendered) {
  using runtime::EndKind;
  using runtime::Message;
  struct Case {
    const char* label;
    std::function<void()> raise;
    EndKind kind;
    int status;
    Message message;
    std::optional<runtime::NamedFile> file;
    std::optional<int> osError;
    const char* function;
    std::vector<std::string> routines;
    const char* headline;
  };
  const Case cases[] = {
      {"coded stop", [] { runtime::stopRun(7); }, EndKind::codedStop, 7, {}, {}, {}, "", {}, "7"},
      {"file message",
       [] {
         runtime::RoutineScope outer("groundsim");
         runtime::RoutineScope inner("readDamping");
         runtime::reportFatal(Message::conversionError, 5, "/home/run/DATA");
       },
       EndKind::fatal,
       static_cast<int>(0xC0000040u),
       Message::conversionError,
       runtime::NamedFile{5, "/home/run/DATA"},
       {},
       "",
       {"readDamping", "groundsim"},
       "forrtl: severe (64): input conversion error, unit 5, file /home/run/DATA"},
      {"system error",
       [] { runtime::reportFatal(Message::writeError, 7, "/home/run/ACCRES", ENOSPC); },
       EndKind::fatal,
       static_cast<int>(0xC0000026u),
       Message::writeError,
       runtime::NamedFile{7, "/home/run/ACCRES"},
       ENOSPC,
       "",
       {},
       nullptr},  // the system's own text, checked below
      {"message without a file",
       [] {
         runtime::RoutineScope scope("POLATE");
         runtime::boundsExceeded();
       },
       EndKind::fatal,
       static_cast<int>(0xC00000A1u),
       Message::arrayBounds,
       {},
       {},
       "",
       {"POLATE"},
       "forrtl: severe (161): Program Exception - array bounds exceeded"},
      {"math error",
       [] {
         runtime::RoutineScope scope("applyEnvelope");
         runtime::reportMathError(runtime::MathError::overflow, "exp");
       },
       EndKind::mathError,
       3,
       {},
       {},
       {},
       "exp",
       {"applyEnvelope"},
       "run-time error M6203: MATH"},
      {"path with trailing blanks",
       [] { runtime::reportFatal(Message::fileNotFound, 10, "/home/run/DATA  "); },
       EndKind::fatal,
       static_cast<int>(0xC000001Du),
       Message::fileNotFound,
       runtime::NamedFile{10, "/home/run/DATA  "},
       {},
       "",
       {},
       "forrtl: severe (29): file not found, unit 10, file /home/run/DATA"},
  };
  for (const Case& c : cases) {
    const runtime::RunEnd end = takenQuietly(c.raise);
    EXPECT_EQ(end.kind, c.kind) << c.label;
    EXPECT_EQ(end.status, c.status) << c.label;
    if (c.kind == EndKind::fatal) {
      EXPECT_EQ(end.message, c.message) << c.label;
    }
    EXPECT_EQ(end.file.has_value(), c.file.has_value()) << c.label;
    if (end.file && c.file) {
      EXPECT_EQ(end.file->unit, c.file->unit) << c.label;
      EXPECT_EQ(end.file->path, c.file->path) << c.label;
    }
    EXPECT_EQ(end.osError, c.osError) << c.label;
    EXPECT_EQ(end.function, c.function) << c.label;
    EXPECT_EQ(end.routines, c.routines) << c.label;
    EXPECT_EQ(runtime::headline(end),
              c.headline ? std::string(c.headline) : std::string("forrtl: ") + std::strerror(ENOSPC))
        << c.label;

    // The thread's own run prints exactly the text rendered from the values; a quiet one prints nothing.
    const auto printed = runInProcess(c.raise);
    EXPECT_EQ(printed.status, c.status) << c.label;
    EXPECT_EQ(printed.stderrText, runtime::diagnosticText(end)) << c.label;
    EXPECT_EQ(runInProcess([&] { takenQuietly(c.raise); }).stderrText, "") << c.label;
  }
  EXPECT_EQ(runtime::mathErrorLine(takenQuietly(cases[4].raise)), "exp: OVERFLOW error");
}

// Runs on two threads at once, each in its own context, keep their routine
// stacks apart: each end names only its own thread's routines.
TEST(RunEnd, RunsOnTwoThreadsNameOnlyTheirOwnRoutines) {
  std::barrier bothInside(2);
  std::optional<runtime::RunEnd> first, second;
  const auto run = [&](const char* outer, const char* inner, std::optional<runtime::RunEnd>& end) {
    end = takenQuietly([&] {
      runtime::RoutineScope a(outer);
      runtime::RoutineScope b(inner);
      bothInside.arrive_and_wait();  // both threads' routines are active now
      runtime::reportMathError(runtime::MathError::domain, "log");
    });
  };
  std::thread one(run, "groundsim", "SVGW", std::ref(first));
  std::thread two(run, "faultwave", "samplePulse", std::ref(second));
  one.join();
  two.join();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->routines, (std::vector<std::string>{"SVGW", "groundsim"}));
  EXPECT_EQ(second->routines, (std::vector<std::string>{"samplePulse", "faultwave"}));
}

}  // namespace
