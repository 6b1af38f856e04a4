// gmtool report of a pulse-like set: the generic checks judge the band
// outside the window refine held the pulse in (read back from the refined
// set's pulse.toml), the whole band with --judge-pulse-window; the codes
// keep their own rules; a bad window is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/gmtool/pulse_example.h"
#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::CommandRun;
using testsupport::ScratchDir;

// The example: its deck through groundsim, faultwave's pulse on the three
// motions (pulse-like/), refined with the pulse held (pulse-like/refined/).
class ReportPulseWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new ScratchDir;
    pulsetest::writePulseLikeExample(*dir);
    if (HasFatalFailure()) return;
    const CommandRun refined = testsupport::runGmtool({"refine", "pulse-like", "--jobs", "3"}, dir->path());
    ASSERT_EQ(refined.status, 0) << refined.stderrText;
  }
  static void TearDownTestSuite() { delete dir; }

  // The summary of `gmtool report FOLDER --json` with `extra` options, written to OUT.
  static json report(const std::string& folder, const std::string& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"report", folder, "--out", out, "--json", "--jobs", "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CommandRun r = testsupport::runGmtool(args, dir->path());
    EXPECT_EQ(r.status, 0) << r.stderrText;
    return json::parse(r.stdoutText.empty() ? "{}" : r.stdoutText);
  }

  // A copy of the refined set with `toml` as its pulse.toml.
  static std::string refinedWith(const std::string& name, const std::string& toml) {
    fs::create_directories(dir->path() / name);
    for (const char* file : {"DATA", "ACCRES", "pulse.csv", "refine.csv"})
      fs::copy_file(dir->path() / "pulse-like/refined" / file, dir->path() / name / file);
    dir->write(name + "/pulse.toml", toml);
    return name;
  }

  static inline ScratchDir* dir = nullptr;
};

bool insideWindow(double period, const json& window) {
  return period > window[0].get<double>() && period < window[1].get<double>();
}

// The refined set matches outside (1 s, 4 s) and passes there; the pulse's
// periods above the target fail the same checks when the whole band is judged.
TEST_F(ReportPulseWindow, TheRefinedSetPassesOutsideTheWindowAndFailsJudgedWhole) {
  const json held = report("pulse-like/refined", "held");
  EXPECT_EQ(held["pulse_window_s"], json::array({1.0, 4.0}));
  EXPECT_EQ(held["pulse_window_judged"], false);
  EXPECT_EQ(held["passed"], true);
  for (const json& c : held["checks"]) {
    EXPECT_EQ(c["outcome"], "pass") << c.dump();
    EXPECT_FALSE(insideWindow(c["worst_period_s"], held["pulse_window_s"])) << c.dump();
    EXPECT_NE(c["rule"].get<std::string>().find("outside the pulse's window 1-4 s"), std::string::npos);
  }
  // Each motion's ratio range, recomputed from the spectra outside the window.
  for (size_t m = 0; m < held["motions"].size(); ++m) {
    double lo = 1e9, hi = 0.0, highestInside = 0.0;
    for (const json& row : held["spectra"]) {
      const double ratio =
          row["motion_" + std::to_string(m + 1) + "_psa_g"].get<double>() / row["target_psa_g"].get<double>();
      if (insideWindow(row["period_s"], held["pulse_window_s"])) {
        highestInside = std::max(highestInside, ratio);
        continue;
      }
      lo = std::min(lo, ratio), hi = std::max(hi, ratio);
    }
    EXPECT_EQ(held["motions"][m]["ratio_min"], lo);
    EXPECT_EQ(held["motions"][m]["ratio_max"], hi);
    EXPECT_GT(highestInside, 1.3);  // the pulse stands above the target's tolerance
  }

  const json whole = report("pulse-like/refined", "whole", {"--judge-pulse-window"});
  EXPECT_EQ(whole["pulse_window_s"], json::array({1.0, 4.0}));
  EXPECT_EQ(whole["pulse_window_judged"], true);
  EXPECT_EQ(whole["passed"], false);
  for (size_t k = 1; k < whole["checks"].size(); ++k) {
    const json& c = whole["checks"][k];
    EXPECT_EQ(c["outcome"], "fail") << c.dump();
    EXPECT_TRUE(insideWindow(c["worst_period_s"], whole["pulse_window_s"])) << c.dump();
    EXPECT_GT(c["worst_ratio"].get<double>(), 1.3);
  }
}

// --dense searches the true extremes outside the window only: refine's own
// search there found them within its 5 % tolerance.
TEST_F(ReportPulseWindow, DenseExtremesAreSearchedOutsideTheWindow) {
  const json held = report("pulse-like/refined", "dense", {"--dense"});
  EXPECT_EQ(held["passed"], true);
  for (const json& m : held["motions"]) {
    EXPECT_GE(m["ratio_min"].get<double>(), 0.95) << m.dump();
    EXPECT_LE(m["ratio_max"].get<double>(), 1.05) << m.dump();
  }
  const json whole = report("pulse-like/refined", "dense-whole", {"--dense", "--judge-pulse-window"});
  for (const json& m : whole["motions"]) EXPECT_GT(m["ratio_max"].get<double>(), 1.8) << m.dump();
}

// The window is refine's: a set refined with --pulse-window 3 is judged
// outside (2/3 s, 6 s); a set never refined, outside the default window.
TEST_F(ReportPulseWindow, TheWindowIsTheOneRefineUsed) {
  const CommandRun wide = testsupport::runGmtool(
      {"refine", "pulse-like", "--pulse-window", "3", "--max-iterations", "2", "--out", "wide"}, dir->path());
  ASSERT_LE(wide.status, 1) << wide.stderrText;
  const json w = report("wide", "wide-report");
  ASSERT_EQ(w["pulse_window_s"].size(), 2u);
  EXPECT_EQ(w["pulse_window_s"][0], 2.0 / 3.0);
  EXPECT_EQ(w["pulse_window_s"][1], 6.0);
  const json never = report("pulse-like", "never");
  EXPECT_EQ(never["pulse_window_s"], json::array({1.0, 4.0}));
  // Matched over, the set holds no pulse.toml and is judged whole.
  const CommandRun over = testsupport::runGmtool(
      {"refine", "pulse-like", "--no-keep-pulse", "--max-iterations", "2", "--out", "over"}, dir->path());
  ASSERT_LE(over.status, 1) << over.stderrText;
  EXPECT_FALSE(report("over", "over-report").contains("pulse_window_s"));
}

// The codes judge the whole record whichever way the generic checks go.
TEST_F(ReportPulseWindow, CodesKeepTheirOwnRules) {
  const json held = report("pulse-like/refined", "code", {"--code", "ec8", "--t1", "2"});
  const json whole =
      report("pulse-like/refined", "code-whole", {"--code", "ec8", "--t1", "2", "--judge-pulse-window"});
  EXPECT_EQ(held["checks"], whole["checks"]);
  EXPECT_EQ(held["passed"], whole["passed"]);
}

// The page shades the window on the spectra and the ratios, says how the
// checks judge it, and lists the refined pulse from refine.csv.
TEST_F(ReportPulseWindow, ThePageShowsTheWindowAndTheRefinedPulse) {
  report("pulse-like/refined", "page");
  const std::string page = dir->read("page/report.html").value_or("");
  for (const char* plot : {"id=\"spectra\"", "id=\"ratios\""}) {
    const size_t at = page.find(plot);
    ASSERT_NE(at, std::string::npos) << plot;
    const size_t end = page.find("</svg>", at);
    EXPECT_NE(page.substr(at, end - at).find("class=\"pulse-window\""), std::string::npos) << plot;
  }
  EXPECT_NE(page.find("class=\"note pulse-window\""), std::string::npos);
  EXPECT_NE(page.find("from refine.csv"), std::string::npos);
  size_t rows = 0;
  for (size_t at = page.find("class=\"pulse-row\""); at != std::string::npos;
       at = page.find("class=\"pulse-row\"", at + 1))
    ++rows;
  EXPECT_EQ(rows, 3u);
}

// A window's factor that is not above 1 or not a number (the file and line
// named), or one whose window leaves no period of the band to judge:
// status 2, nothing written.
TEST_F(ReportPulseWindow, ABadWindowIsRefused) {
  const std::string toml = dir->read("pulse-like/pulse.toml").value_or("");
  struct Case {
    const char* name;
    std::string window;
    const char* says;
  };
  const Case cases[] = {
      {"one", "window = 1\n", "pulse.toml:7: window must be a number above 1, got 1"},
      {"negative", "window = -2.5\n", "pulse.toml:7: window must be a number above 1, got -2.5"},
      {"text", "window = \"wide\"\n", "pulse.toml:7: window: must be a number"},
      {"infinite", "window = inf\n", "pulse.toml:7"},
      {"covering", "window = 50\n", "the pulse's window 0.04-100 s covers every period of the band 0.05-6 s"},
  };
  for (const Case& c : cases) {
    const std::string folder = refinedWith(std::string("bad-") + c.name, toml + c.window);
    const CommandRun r = testsupport::runGmtool({"report", folder, "--out", "bad"}, dir->path());
    EXPECT_EQ(r.status, 2) << c.name << ": " << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
    EXPECT_FALSE(fs::exists(dir->path() / "bad")) << c.name;
  }
}

}  // namespace
