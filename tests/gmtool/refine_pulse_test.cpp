// gmtool refine of a pulse-like set: the pulse held by default (matched
// outside its window, measured before and after), matched over with
// --no-keep-pulse; pulse.toml read back exactly; bad input refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>

#include "analysis/pulse_indicator.h"
#include "analysis/ratio_extrema.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"
#include "gmtool/pulse_file.h"
#include "recordfiles/accres.h"
#include "tests/gmtool/pulse_example.h"
#include "tests/support/command_run.h"
#include "tests/support/csv_table.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CommandRun;
using testsupport::ScratchDir;

using Row = testsupport::NamedRow;

double number(const Row& row, const std::string& column) { return std::stod(row.at(column)); }

// The example: its deck through groundsim, faultwave's pulse on the three
// motions (pulse-like/), refined with the pulse held (pulse-like/refined/)
// and matched over (pulse-like/whole/).
class RefinePulse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new ScratchDir;
    pulsetest::writePulseLikeExample(*dir);
    if (HasFatalFailure()) return;
    held = new CommandRun(testsupport::runGmtool({"refine", "pulse-like", "--jobs", "3"}, dir->path()));
    whole = new CommandRun(testsupport::runGmtool(
        {"refine", "pulse-like", "--jobs", "3", "--no-keep-pulse", "--out", "pulse-like/whole", "--json"},
        dir->path()));
  }
  static void TearDownTestSuite() {
    delete held;
    delete whole;
    delete dir;
  }
  static std::vector<Row> table(const std::string& folder) {
    return testsupport::csvNamedRows(dir->read("pulse-like/" + folder + "/refine.csv").value_or(""));
  }
  static inline ScratchDir* dir = nullptr;
  static inline CommandRun *held = nullptr, *whole = nullptr;
};

// Held, the pulse stays pulse-like with its PGV within 10 %, and every
// period outside (1 s, 4 s) is within 5 % of the target by an independent
// search (the spectrum's own code at 1000 periods per decade, every
// extremum narrowed); matched over, the indicator falls below Baker's
// threshold for every motion and refine says so.
TEST_F(RefinePulse, HeldByDefaultAndWeakenedWhenMatchedOver) {
  ASSERT_EQ(held->status, 0) << held->stderrText;
  EXPECT_NE(held->stdoutText.find("pulse of 2 s held: matched outside 1 to 4 s"), std::string::npos)
      << held->stdoutText;
  const std::vector<Row> rows = table("refined");
  ASSERT_EQ(rows.size(), 3u);
  for (const Row& r : rows) {
    SCOPED_TRACE("motion " + r.at("motion"));
    EXPECT_EQ(r.at("converged"), "yes");
    EXPECT_GT(number(r, "before_pulse_indicator"), analysis::kPulseLikeIndicator);
    EXPECT_GT(number(r, "after_pulse_indicator"), analysis::kPulseLikeIndicator);
    EXPECT_EQ(r.at("pulse_weakened"), "no");
    EXPECT_EQ(r.at("pulse_released"), "no");
    EXPECT_EQ(r.at("pulse_source"), "given");
    EXPECT_NEAR(number(r, "after_pulse_pgv") / number(r, "before_pulse_pgv"), 1.0, 0.10);
    EXPECT_NEAR(number(r, "after_pulse_period_s") / number(r, "before_pulse_period_s"), 1.0, 0.05);
  }

  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir->path() / "pulse-like/DATA");
  const auto written =
      recordfiles::readAccres(dir->path() / "pulse-like/refined/ACCRES", deck.samplesPerMotion, deck.motions);
  const auto psa = [&](double period) {
    return deckinspection::targetPsa(deck, std::span<const double>(&period, 1)).front() *
           deckinspection::kDeckGravity;
  };
  const double dt = deck.problem->dt, damping = deck.problem->damp(1);
  for (const auto& [first, last] : {std::pair{0.05, 1.0}, std::pair{4.0, 6.0}})
    for (const recordfiles::Motion& acc : written) {
      const analysis::RatioExtrema e =
          analysis::spectrumRatioExtrema(acc, dt, damping, psa, first, last, 1000);
      EXPECT_GE(e.lowest.ratio, 0.95 - 1e-3) << first << "-" << last << " s at " << e.lowest.period;
      EXPECT_LE(e.highest.ratio, 1.05 + 1e-3) << first << "-" << last << " s at " << e.highest.period;
    }

  ASSERT_LE(whole->status, 1) << whole->stderrText;
  const nlohmann::json report = nlohmann::json::parse(whole->stdoutText);
  EXPECT_EQ(report["pulse"]["kept"], false);
  EXPECT_EQ(report["pulse"]["period_s"], 2.0);
  for (const Row& r : table("whole")) {
    SCOPED_TRACE("motion " + r.at("motion"));
    EXPECT_EQ(r.at("pulse_weakened"), "yes");
    EXPECT_LE(number(r, "after_pulse_indicator"), analysis::kPulseLikeIndicator);
  }
  for (const nlohmann::json& m : report["motions"]) {
    EXPECT_EQ(m["pulse_weakened"], true);
    EXPECT_EQ(m["pulse_released"], false);
    EXPECT_EQ(m["pulse_source"], "given");
    EXPECT_TRUE(m["after"].contains("pulse_pgv"));
    EXPECT_TRUE(m["before"].contains("pulse_indicator"));
  }
}

// A window of 1.3 leaves matching periods the pulse reaches well into: where
// matching converges only without the hold, the motion is matched so and
// refine says so, in the summary, the table and the JSON alike (at 1.5 the
// given pulse held keeps every motion's pulse, where the extracted one
// held released motion 2).
TEST_F(RefinePulse, APulseThatCannotBeHeldIsSaidToBe) {
  const CommandRun run = testsupport::runGmtool({"refine", "pulse-like", "--jobs", "3", "--pulse-window",
                                                 "1.3", "--out", "pulse-like/narrow", "--json"},
                                                dir->path());
  ASSERT_LE(run.status, 1) << run.stderrText;
  const nlohmann::json report = nlohmann::json::parse(run.stdoutText);
  const std::vector<Row> rows = table("narrow");
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(report["motions"].size(), 3u);
  int released = 0;
  for (size_t m = 0; m < rows.size(); ++m) {
    SCOPED_TRACE("motion " + rows[m].at("motion"));
    const bool yes = rows[m].at("pulse_released") == "yes";
    released += yes;
    EXPECT_EQ(report["motions"][m]["pulse_released"], yes);
    if (yes) {
      EXPECT_EQ(rows[m].at("converged"), "yes");
    }
  }
  EXPECT_GE(released, 1);
  const std::string text = testsupport::runGmtool({"refine", "pulse-like", "--jobs", "3", "--pulse-window",
                                                   "1.3", "--out", "pulse-like/narrow-text"},
                                                  dir->path())
                               .stdoutText;
  size_t said = 0;
  for (size_t at = text.find("pulse not held"); at != std::string::npos;
       at = text.find("pulse not held", at + 1))
    ++said;
  EXPECT_EQ(said, static_cast<size_t>(released)) << text;
}

// A held pulse's files go with the refined records, as pulse-like wrote
// them and pulse.toml with the window refine held the pulse in, so the
// refined set is pulse-like again; matched over, they do not.
TEST_F(RefinePulse, TheHeldPulsesFilesGoWithTheRecords) {
  EXPECT_EQ(dir->read("pulse-like/refined/pulse.csv"), dir->read("pulse-like/pulse.csv"));
  const std::string original = dir->read("pulse-like/pulse.toml").value_or("");
  const std::string refined = dir->read("pulse-like/refined/pulse.toml").value_or("");
  EXPECT_EQ(refined.substr(0, original.size()), original);
  EXPECT_EQ(gmtool::parsePulseFile(refined, "pulse.toml").window, gmtool::kDefaultPulseWindow);
  for (const char* name : {"pulse.toml", "pulse.csv"})
    EXPECT_FALSE(dir->read(std::string("pulse-like/whole/") + name)) << name;
  // A second refinement of the refined set holds the pulse again.
  const CommandRun again = testsupport::runGmtool(
      {"refine", "pulse-like/refined", "--out", "again", "--max-iterations", "2"}, dir->path());
  EXPECT_LE(again.status, 1) << again.stderrText;
  EXPECT_NE(again.stdoutText.find("held: matched outside 1 to 4 s"), std::string::npos);
}

// A pulse.toml whose pulse does not lie within the records (the records
// cut short, here the arrival moved past their end): the pulse held and
// measured is the one Baker's classification extracts, and refine says so.
TEST_F(RefinePulse, APulseBeyondTheRecordsIsTheExtractedOne) {
  std::string toml = dir->read("pulse-like/pulse.toml").value_or("");
  toml.replace(toml.find("arrival_s = 4"), 13, "arrival_s = 40");
  fs::create_directories(dir->path() / "late");
  for (const char* name : {"DATA", "ACCRES"})
    fs::copy_file(dir->path() / "pulse-like" / name, dir->path() / "late" / name);
  dir->write("late/pulse.toml", toml);
  const CommandRun run = testsupport::runGmtool({"refine", "late", "--jobs", "3", "--json"}, dir->path());
  ASSERT_LE(run.status, 1) << run.stderrText;
  const std::vector<Row> rows = testsupport::csvNamedRows(dir->read("late/refined/refine.csv").value_or(""));
  const std::vector<Row> given = table("refined");
  ASSERT_EQ(rows.size(), 3u);
  for (size_t m = 0; m < rows.size(); ++m) {
    SCOPED_TRACE("motion " + rows[m].at("motion"));
    EXPECT_EQ(rows[m].at("pulse_source"), "extracted");
    EXPECT_EQ(nlohmann::json::parse(run.stdoutText)["motions"][m]["pulse_source"], "extracted");
    // The example's pulse is the classification's too: the same pulse, read
    // the two ways (within 0.01 %).
    EXPECT_NEAR(number(rows[m], "before_pulse_pgv") / number(given[m], "before_pulse_pgv"), 1.0, 0.001);
  }
}

// Recorded motions with pulse.toml beside them are held the same way, not
// scaled first (the pulse keeps its amplitude), and must all lie there.
TEST_F(RefinePulse, RecordsBesidePulseTomlAreHeldUnscaled) {
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir->path() / "DATA");
  const auto motions = recordfiles::readAccres(dir->path() / "ACCRES", deck.samplesPerMotion, deck.motions);
  std::string csv = "time_s,acceleration_cm_s2\n";
  for (size_t i = 0; i < motions.front().size(); ++i)
    csv += std::to_string(0.01 * static_cast<double>(i)) + "," + std::to_string(motions.front()[i]) + "\n";
  dir->write("m1.csv", csv);
  ASSERT_EQ(
      testsupport::runGmtool({"pulse-like", "--records", "m1.csv", "--amplitude", "60", "--frequency", "0.5",
                              "--gamma", "2.5", "--phase", "90", "--arrival", "4", "--out", "records"},
                             dir->path())
          .status,
      0);
  const CommandRun r = testsupport::runGmtool(
      {"refine", "--records", "records/m1.csv", "--target", "problem.toml", "--out", "records-refined"},
      dir->path());
  ASSERT_LE(r.status, 1) << r.stderrText;
  EXPECT_NE(r.stdoutText.find("pulse of 2 s held: matched outside 1 to 4 s"), std::string::npos)
      << r.stdoutText;
  const std::vector<Row> rows =
      testsupport::csvNamedRows(dir->read("records-refined/refine.csv").value_or(""));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(number(rows[0], "seed_scale"), 1.0);
  EXPECT_EQ(rows[0].at("pulse_weakened"), "no");
  EXPECT_EQ(gmtool::parsePulseFile(dir->read("records-refined/pulse.toml").value_or(""), "pulse.toml").window,
            gmtool::kDefaultPulseWindow);

  fs::create_directories(dir->path() / "elsewhere");
  fs::copy_file(dir->path() / "m1.csv", dir->path() / "elsewhere/m2.csv");
  const CommandRun apart =
      testsupport::runGmtool({"refine", "--records", "records/m1.csv", "elsewhere/m2.csv", "--target",
                              "problem.toml", "--out", "bad"},
                             dir->path());
  EXPECT_EQ(apart.status, 2);
  EXPECT_NE(apart.stderrText.find("elsewhere/m2.csv: not beside"), std::string::npos) << apart.stderrText;
  EXPECT_FALSE(fs::exists(dir->path() / "bad"));
}

// pulse.toml holds the pulse's parameters to the last bit: a frequency from
// a magnitude, and values of many digits.
TEST(PulseFile, ReadsBackThePulseExactly) {
  ScratchDir dir;
  std::string csv = "time_s,acceleration_cm_s2\n";
  for (int i = 0; i <= 2000; ++i)
    csv += std::to_string(0.01 * i) + "," +
           std::to_string(30.0 * std::sin(0.37 * i) + 11.0 * std::cos(1.3 * i)) + "\n";
  dir.write("background.csv", csv);
  const CommandRun r = testsupport::runGmtool(
      {"pulse-like", "--records", "background.csv", "--amplitude", "47.123456789", "--magnitude", "6.3",
       "--gamma", "2.1", "--phase", "-33.3333333333", "--arrival", "1.0000000001", "--out", "out"},
      dir.path());
  ASSERT_EQ(r.status, 0) << r.stderrText;
  const faultwave::PulseParameters p =
      gmtool::parsePulseFile(dir.read("out/pulse.toml").value_or(""), dir.path() / "out/pulse.toml").params;
  EXPECT_EQ(p.amp, 47.123456789);
  EXPECT_EQ(p.fp, 1.0 / std::pow(10.0, -2.9 + 0.5 * 6.3));
  EXPECT_EQ(p.gamma, 2.1);
  EXPECT_EQ(p.nu, -33.3333333333);
  EXPECT_EQ(p.tstart, 1.0000000001);
  for (const faultwave::PulseParameters& q :
       {faultwave::PulseParameters{1.0 / 3.0, 0.1 + 0.2, 2.0, 90.0, 0.0, 0.0},
        faultwave::PulseParameters{1e-300, 1e300, 1.0 + 1e-15, -0.0, 5e-324, 0.0}}) {
    const faultwave::PulseParameters back =
        gmtool::parsePulseFile(gmtool::formatPulseFile(q), "pulse.toml").params;
    EXPECT_EQ(back.amp, q.amp);
    EXPECT_EQ(back.fp, q.fp);
    EXPECT_EQ(back.gamma, q.gamma);
    EXPECT_EQ(back.nu, q.nu);
    EXPECT_EQ(back.tstart, q.tstart);
  }
}

// Status 2, a message naming the fault (and the file and line for
// pulse.toml), nothing written.
TEST_F(RefinePulse, BadInputIsRefusedAndNothingIsWritten) {
  const std::string toml = dir->read("pulse-like/pulse.toml").value_or("");
  const auto withPulse = [&](const std::string& name, const std::string& text) {
    fs::create_directories(dir->path() / name);
    fs::copy_file(dir->path() / "pulse-like/DATA", dir->path() / name / "DATA");
    fs::copy_file(dir->path() / "pulse-like/ACCRES", dir->path() / name / "ACCRES");
    dir->write(name + "/pulse.toml", text);
    return name;
  };
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  std::string unknown = toml + "width_s = 3\n", missing = toml, notNumber = toml;
  missing.erase(missing.find("gamma"), missing.find('\n', missing.find("gamma")) - missing.find("gamma") + 1);
  notNumber.replace(notNumber.find("= 0.5"), 5, "= \"half\"");
  const Case cases[] = {
      {{withPulse("unknown", unknown)}, "pulse.toml:7: width_s"},
      {{withPulse("missing", missing)}, "gamma"},
      {{withPulse("text", notNumber)}, "pulse.toml:3: frequency_hz: must be a number"},
      {{withPulse("broken", "amplitude_cm_s = \n")}, "pulse.toml:1"},
      {{withPulse("window", toml + "window = 1\n")}, "pulse.toml:7: window must be a number above 1, got 1"},
      {{"pulse-like", "--pulse-window", "1"}, "--pulse-window must be a number above 1"},
      {{"pulse-like", "--band", "1.5:3.5"}, "covers the band"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"refine"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--out", "bad"});
    const CommandRun r = testsupport::runGmtool(args, dir->path());
    EXPECT_EQ(r.status, 2) << c.says << ": " << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
    EXPECT_FALSE(fs::exists(dir->path() / "bad")) << c.says;
  }
}

}  // namespace
