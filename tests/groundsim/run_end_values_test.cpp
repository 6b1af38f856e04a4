// A run's end as values: groundsim run in-process ends with a RunEnd whose
// fields say what ended it, and the text rendered from them is what the
// program prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "groundsim/driver.h"
#include "runtime/diagnostic_text.h"
#include "runtime/run_end.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using runtime::EndKind;
using runtime::Message;
using testsupport::ScratchDir;

// A small valid problem (three generated periods, two target points) with
// records 3, 5 (damping) and the last target point given.
std::string deck(const std::string& record3, const std::string& damping, const std::string& lastPoint) {
  return "small problem\n"
         "       0.1       0.5       0.0       0.0       0.0       0.0\n" +
         record3 + "\n    0.0100    0.2000    0.1234    1    1    1    3    2    0\n" + damping +
         "\n    0.0500   10.0000\n" + lastPoint + "\n";
}
const std::string kRecord3 = "    2    0.0000    0.0000    5.0000    0.0000    0.0000    0.0000    0";

// groundsim run in-process in dir, in a run context that prints nothing.
runtime::RunEnd runQuietly(const ScratchDir& dir) {
  const fs::path saved = fs::current_path();
  fs::current_path(dir.path());
  runtime::RunContext quiet;
  runtime::ActiveRun active(quiet);
  std::optional<runtime::RunEnd> end;
  try {
    groundsim::runGroundsim();
  } catch (const runtime::RunEnd& e) {
    end = e;
  }
  fs::current_path(saved);
  return end.value();
}

TEST(GroundsimRunEnd, CarriesWhatEndedTheRunAndRendersWhatTheProgramPrints) {
  struct Case {
    const char* label;
    std::string deck;
    EndKind kind;
    int status;
    std::optional<Message> message;  // of a fatal end, whose file is the deck
    const char* function;            // of a math error
    std::vector<std::string> routines;
  };
  const Case cases[] = {
      {"a complete run",
       deck(kRecord3, "      0.05", "    1.0000   40.0000"),
       EndKind::plainStop,
       0,
       {},
       "",
       {}},
      {"an empty deck",
       "",
       EndKind::fatal,
       static_cast<int>(0xC0000018u),
       Message::endOfFile,
       "",
       {"readProblemHead", "groundsim"}},
      {"a letter in a real field",
       deck("    2    0.0000    0.0000    5.0x00    0.0000    0.0000    0.0000    0", "      0.05",
            "    1.0000   40.0000"),
       EndKind::fatal,
       static_cast<int>(0xC0000040u),
       Message::conversionError,
       "",
       {"readProblemHead", "groundsim"}},
      {"zero damping",
       deck(kRecord3, "       0.0", "    1.0000   40.0000"),
       EndKind::mathError,
       3,
       {},
       "sqrt",
       {"SVGW", "initialDensity", "groundsim"}},
      {"a target that ends below the grid",
       deck(kRecord3, "      0.05", "    0.4999   40.0000"),
       EndKind::codedStop,
       1,
       {},
       "",
       {}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("DATA", c.deck);
    const runtime::RunEnd end = runQuietly(dir);
    EXPECT_EQ(end.kind, c.kind) << c.label;
    EXPECT_EQ(end.status, c.status) << c.label;
    EXPECT_EQ(end.routines, c.routines) << c.label;
    EXPECT_EQ(end.function, c.function) << c.label;
    if (c.kind == EndKind::codedStop) {
      EXPECT_EQ(end.stopCode, c.status) << c.label;
    }
    if (c.message) {
      EXPECT_EQ(end.message, *c.message) << c.label;
      ASSERT_TRUE(end.file.has_value()) << c.label;
      EXPECT_EQ(end.file->unit, 5) << c.label;
      EXPECT_EQ(end.file->path, (fs::canonical(dir.path()) / "DATA").string()) << c.label;
    } else {
      EXPECT_FALSE(end.file.has_value()) << c.label;
    }
    EXPECT_FALSE(end.osError.has_value()) << c.label;

    // The real program on the same deck, in the same folder, prints what the values render to.
    const testsupport::ProgramRun run = testsupport::runProgram(GROUNDSIM_EXE, dir);
    EXPECT_EQ(run.status, c.status & 0xFF) << c.label;
    EXPECT_EQ(run.stderrText, runtime::diagnosticText(end)) << c.label;
  }
}

}  // namespace
