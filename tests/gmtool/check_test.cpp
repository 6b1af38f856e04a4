// gmtool check on the command line: its statuses, its text and its JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/gmtool/help_text.h"
#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::runGmtool;
using testsupport::ScratchDir;

const std::string kValid = testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA");

// The same deck with `duration` written without its decimal point: 20 in
// F10.4 reads as 0.002, and deriving the density then fails.
std::string withoutPoint() {
  std::string deck = kValid;
  const std::string written = "   20.0000";
  deck.replace(deck.find(written), written.size(), "        20");
  return deck;
}

// The same deck with dt typed as 10 for 10 ms, and a duration of 25 s that
// is no whole number of such steps.
std::string inMilliseconds() {
  std::string deck = kValid;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"   20.0000", "   25.0000"}, {"    0.0100", "   10.0000"}})
    deck.replace(deck.find(from), from.size(), to);
  return deck;
}

TEST(GmtoolCheck, StatusTellsCleanFromTrapFromUnreadable) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    const char* deck;  // nullptr: no file
    int status;
    const char* stdoutHas;
    const char* stderrHas;
  };
  const std::string trap = withoutPoint();
  const std::string milliseconds = inMilliseconds();
  const Case cases[] = {
      {"valid deck, default name",
       {"check"},
       kValid.c_str(),
       0,
       "groundsim completes: 2 motion(s) of 2001 samples",
       ""},
      {"valid deck, named", {"check", "DATA"}, kValid.c_str(), 0, "ACCRES will hold 4002 lines", ""},
      {"a trap",
       {"check"},
       trap.c_str(),
       1,
       "record 3, line 3, columns 26-35: `duration` reads as 0.002 because the field has no decimal point",
       ""},
      {"dt in milliseconds: what the records cannot hold",
       {"check"},
       milliseconds.c_str(),
       1,
       "[below-nyquist] record 4: `dt` = 10 s samples no period shorter than its Nyquist period 2 dt = 20 s",
       ""},
      {"dt in milliseconds: why 25 s give a record of 20 s",
       {"check"},
       milliseconds.c_str(),
       1,
       "[duration-cut] record 3: `duration` = 25 s is not a whole number of steps of dt = 10 s: groundsim "
       "takes trunc(duration / dt + 1) = 3 samples, so every record ends at 20 s and the last 5 s are not "
       "generated; give a multiple of dt, such as 20 or 30 s\n\nPrediction: groundsim completes: 2 motion(s) "
       "of 3 samples (20 s at dt 10 s)",
       ""},
      {"no deck", {"check"}, nullptr, 2, "", "gmtool check: DATA: no such file"},
      {"a directory", {"check", "."}, kValid.c_str(), 2, "", "gmtool check: .: is a directory"},
      {"two decks", {"check", "DATA", "DATA"}, kValid.c_str(), 2, "", "gmtool check: "},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (c.deck) dir.write("DATA", c.deck);
    const testsupport::CommandRun run = runGmtool(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << c.label << "\n" << run.stderrText;
    EXPECT_NE(run.stdoutText.find(c.stdoutHas), std::string::npos) << c.label << "\n" << run.stdoutText;
    EXPECT_NE(run.stderrText.find(c.stderrHas), std::string::npos) << c.label << "\n" << run.stderrText;
    EXPECT_FALSE(dir.read("ACCRES").has_value()) << c.label;  // check never writes groundsim's output
    if (!c.deck) {
      EXPECT_FALSE(dir.read("DATA").has_value()) << c.label;
    }
  }
}

TEST(GmtoolCheck, JsonHoldsFieldsWarningsAndTheEnd) {
  ScratchDir dir;
  dir.write("DATA", withoutPoint());
  const testsupport::CommandRun run = runGmtool({"check", "--json"}, dir.path());
  ASSERT_EQ(run.status, 1) << run.stderrText;
  const nlohmann::json j = nlohmann::json::parse(run.stdoutText);
  EXPECT_EQ(j["deck"], "DATA");
  EXPECT_FALSE(j["clean"].get<bool>());
  const nlohmann::json& duration = j["records"][2]["fields"][3];
  EXPECT_EQ(duration["name"], "duration");
  EXPECT_EQ(duration["columns"], nlohmann::json::array({26, 35}));
  EXPECT_EQ(duration["text"], "        20");
  EXPECT_EQ(duration["value"].get<double>(), 0.002);
  ASSERT_EQ(j["warnings"].size(), 1u);
  EXPECT_EQ(j["warnings"][0]["kind"], "implied-decimals");
  EXPECT_EQ(j["warnings"][0]["field"], "duration");
  EXPECT_EQ(j["end"]["kind"], "math-error");
  EXPECT_EQ(j["end"]["exitStatus"], 3);
  EXPECT_EQ(j["end"]["diagnostic"], "run-time error M6201: MATH");
  EXPECT_EQ(j["end"]["routine"], "SVGW");

  dir.write("DATA", kValid);
  const nlohmann::json clean = nlohmann::json::parse(runGmtool({"check", "--json"}, dir.path()).stdoutText);
  EXPECT_TRUE(clean["clean"].get<bool>());
  EXPECT_EQ(clean["end"]["accresLines"], 4002);
  EXPECT_EQ(clean["end"]["duration"].get<double>(), 20.0);
  EXPECT_TRUE(clean["warnings"].empty());
}

TEST(GmtoolCheck, HelpDescribesEveryOption) {
  ScratchDir dir;
  const testsupport::CommandRun run = runGmtool({"check", "--help"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(helptext::optionDefault(run.stdoutText, "DATA"), "DATA") << run.stdoutText;
  EXPECT_NE(helptext::optionLine(run.stdoutText, "--json").find("JSON"), std::string::npos) << run.stdoutText;
  EXPECT_NE(run.stdoutText.find("Exit 0"), std::string::npos) << run.stdoutText;
}

}  // namespace
