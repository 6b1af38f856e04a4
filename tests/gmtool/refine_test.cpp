// gmtool refine on the shipped decks (the acceptance goals) and on bad input.
#include "gmtool/refine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <span>
#include <sstream>
#include <string>

#include "analysis/baseline.h"
#include "analysis/fourier_ratio.h"
#include "analysis/measures.h"
#include "analysis/oscillator.h"
#include "analysis/spectrum.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"
#include "recordfiles/accres.h"
#include "recordfiles/file_bytes.h"
#include "tests/gmtool/help_text.h"
#include "tests/support/command_run.h"
#include "tests/support/free_vibration.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CommandRun;
using testsupport::ScratchDir;

// A deck run through groundsim in a scratch folder.
struct GeneratedRun {
  std::unique_ptr<ScratchDir> dir = std::make_unique<ScratchDir>();
  std::string accres;
};

GeneratedRun generate(const std::string& deck) {
  GeneratedRun r;
  r.dir->write("DATA", testsupport::readSourceFile(deck));
  const testsupport::ProgramRun g = testsupport::runProgram(GROUNDSIM_EXE, *r.dir);
  EXPECT_EQ(g.status, 0) << g.stderrText;
  r.accres = r.dir->read("ACCRES").value_or("");
  return r;
}

// What the goals are measured on: the records as written, and the seed.
struct Refined {
  GeneratedRun run;
  CommandRun refine;
  deckinspection::LoadedDeck deck;
  std::vector<recordfiles::Motion> seeds, written;
};

// Each deck is generated and refined once for all the checks on it.
class RefineAcceptance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* deck : {"examples/groundsim/design-spectrum/DATA", "examples/refine/DATA"}) {
      Refined r;
      r.run = generate(deck);
      r.refine = testsupport::runGmtool({"refine", "--jobs", "4"}, r.run.dir->path());
      r.deck = deckinspection::loadDeck(r.run.dir->path() / "DATA");
      r.seeds =
          recordfiles::readAccres(r.run.dir->path() / "ACCRES", r.deck.samplesPerMotion, r.deck.motions);
      r.written = recordfiles::readAccres(r.run.dir->path() / "refined" / "ACCRES", r.deck.samplesPerMotion,
                                          r.deck.motions);
      decks()->emplace(deck, std::move(r));
    }
  }
  static void TearDownTestSuite() { decks()->clear(); }
  static std::map<std::string, Refined>* decks() {
    static std::map<std::string, Refined> d;
    return &d;
  }
};

// The goals; each check names the figure reached and the goal.
constexpr double kToleranceGoal = 0.05;         // every period within +-5 %
constexpr double kFinalVelocityGoal = 0.01;     // cm/s
constexpr double kFinalDisplacementGoal = 0.1;  // cm
constexpr double kPgaGoal = 0.10;               // of the deck's pga
constexpr double kAriasGoal = 0.15;             // of the seed's
constexpr double kDurationGoal = 1.0;           // s from the seed's 5-95 % duration

// Largest |PSA / target - 1| of a record over the periods.
double worstRatio(const recordfiles::Motion& acc, const deckinspection::LoadedDeck& deck,
                  const std::vector<double>& periods) {
  const groundsim::MotionProblem& p = *deck.problem;
  const std::vector<double> psa = deckinspection::targetPsa(deck, periods);
  const auto s = analysis::responseSpectrum(acc, p.dt, periods, p.damp(1));
  double worst = 0.0;
  for (size_t i = 0; i < periods.size(); ++i)
    worst = std::max(worst, std::fabs(s[i].psa / (psa[i] * deckinspection::kDeckGravity) - 1.0));
  return worst;
}

// The deck's own grid periods, which report shows.
std::vector<double> deckGrid(const groundsim::MotionProblem& p) {
  std::vector<double> grid;
  for (int i = 1; i <= p.nper; ++i) grid.push_back(p.tper(i));
  return grid;
}

// Comma-separated cells, one row a line.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    rows.emplace_back();
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) rows.back().push_back(cell);
  }
  return rows;
}

TEST_F(RefineAcceptance, EveryRecordWithinTheToleranceAtRestAndInCharacter) {
  for (auto& [name, r] : *decks()) {
    // Both decks converge: every motion within the tolerance.
    EXPECT_EQ(r.refine.status, 0) << name << ": " << r.refine.stderrText;
    const groundsim::MotionProblem& p = *r.deck.problem;
    const std::vector<double> periods = analysis::logSpacedPeriods(p.tper(1), p.tper(p.nper), 100);
    ASSERT_EQ(r.written.size(), r.seeds.size()) << name;
    for (size_t m = 0; m < r.written.size(); ++m) {
      const std::string what = name + " motion " + std::to_string(m + 1);
      for (const std::vector<double>& grid : {periods, deckGrid(p)}) {
        const double worst = worstRatio(r.written[m], r.deck, grid);
        EXPECT_LE(worst, kToleranceGoal) << what << " on " << grid.size() << " periods: worst " << 100 * worst
                                         << " % (goal " << 100 * kToleranceGoal << " %)";
      }

      const analysis::RecordMeasures a =
          analysis::measureRecord(r.written[m], p.dt, deckinspection::kDeckGravity);
      const analysis::RecordMeasures b =
          analysis::measureRecord(r.seeds[m], p.dt, deckinspection::kDeckGravity);
      EXPECT_LT(std::fabs(a.vEnd), kFinalVelocityGoal) << what << ": final velocity " << a.vEnd << " cm/s";
      EXPECT_LT(std::fabs(a.dEnd), kFinalDisplacementGoal)
          << what << ": final displacement " << a.dEnd << " cm";
      const double pga = std::fabs(a.pga / p.pga - 1.0);
      const double arias = std::fabs(a.arias / b.arias - 1.0);
      const double duration = std::fabs(a.d5_95 - b.d5_95);
      EXPECT_LE(pga, kPgaGoal) << what << ": PGA " << a.pga << " against " << p.pga << " (goal 10 %)";
      EXPECT_LE(arias, kAriasGoal) << what << ": Arias " << a.arias << " against " << b.arias
                                   << " m/s, off by " << 100 * arias << " % (goal 15 %)";
      EXPECT_LE(duration, kDurationGoal)
          << what << ": 5-95 % " << a.d5_95 << " s against " << b.d5_95 << " s (goal 1 s)";
    }
  }
}

// Every period means every period: no period of a scan at 1500 per decade
// (denser than refine's own, and between its periods) lies outside the
// tolerance, and refine.csv reports extremes at least as far out, at the
// periods it names.
TEST_F(RefineAcceptance, TheTrueExtremesAreWithinTheToleranceAndReported) {
  for (auto& [name, r] : *decks()) {
    const groundsim::MotionProblem& p = *r.deck.problem;
    const std::vector<double> periods = analysis::logSpacedPeriods(p.tper(1), p.tper(p.nper), 1500);
    const std::vector<double> target = deckinspection::targetPsa(r.deck, periods);
    const auto rows = csvRows(r.run.dir->read("refined/refine.csv").value_or(""));
    ASSERT_EQ(rows.size(), r.written.size() + 1) << name;
    const auto column = [&](const std::string& key) {
      return static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), key) - rows[0].begin());
    };
    for (size_t m = 0; m < r.written.size(); ++m) {
      const std::string what = name + " motion " + std::to_string(m + 1);
      const auto s = analysis::responseSpectrum(r.written[m], p.dt, periods, p.damp(1));
      double lo = HUGE_VAL, hi = 0.0;
      for (size_t i = 0; i < periods.size(); ++i) {
        const double ratio = s[i].psa / (target[i] * deckinspection::kDeckGravity);
        lo = std::min(lo, ratio), hi = std::max(hi, ratio);
      }
      EXPECT_GE(lo, 1.0 - kToleranceGoal) << what;
      EXPECT_LE(hi, 1.0 + kToleranceGoal) << what;
      const std::vector<std::string>& row = rows[m + 1];
      EXPECT_LE(std::stod(row[column("after_ratio_min")]), lo * (1.0 + 1e-5)) << what;
      EXPECT_GE(std::stod(row[column("after_ratio_max")]), hi * (1.0 - 1e-5)) << what;
      for (const char* key : {"after_ratio_min", "after_ratio_max"}) {
        const double period = std::stod(row[column(std::string(key) + "_period_s")]);
        const double psa =
            analysis::responseSpectrum(r.written[m], p.dt, std::span<const double>(&period, 1), p.damp(1))[0]
                .psa;
        const double ratio =
            psa / (deckinspection::targetPsa(r.deck, std::span<const double>(&period, 1))[0] *
                   deckinspection::kDeckGravity);
        EXPECT_NEAR(ratio, std::stod(row[column(key)]), 1e-4 * ratio) << what << " " << key;
      }
    }
  }
}

// The records start and end at zero, so their spectrum is the same whether
// the next program lets each oscillator vibrate freely from its state at
// the last sample (independent code) or pads the record with zeros.
TEST_F(RefineAcceptance, RecordsStartAndEndAtZeroWhateverFollows) {
  for (auto& [name, r] : *decks()) {
    const groundsim::MotionProblem& p = *r.deck.problem;
    const std::vector<double> periods = analysis::logSpacedPeriods(p.tper(1), p.tper(p.nper), 100);
    for (size_t m = 0; m < r.written.size(); ++m) {
      const std::string what = name + " motion " + std::to_string(m + 1);
      EXPECT_EQ(r.written[m].front(), 0.0) << what;
      EXPECT_EQ(r.written[m].back(), 0.0) << what;
      std::vector<double> padded = r.written[m];
      padded.resize(padded.size() + static_cast<size_t>(std::llround(30.0 / p.dt)), 0.0);
      const auto zeros = analysis::responseSpectrum(padded, p.dt, periods, p.damp(1));
      double worst = 0.0;
      for (size_t i = 0; i < periods.size(); ++i)
        worst = std::max(worst,
                         std::fabs(testsupport::freeVibrationPeak(r.written[m], p.dt, periods[i], p.damp(1)) /
                                       zeros[i].sd -
                                   1.0));
      EXPECT_LT(worst, 0.001) << what;
    }
  }
}

TEST_F(RefineAcceptance, LeavesTheRunAloneAndReportsEveryMotion) {
  for (auto& [name, r] : *decks()) {
    const fs::path dir = r.run.dir->path();
    EXPECT_EQ(r.run.dir->read("ACCRES"), r.run.accres) << name << ": ACCRES in DIR was modified";
    const std::string csv = r.run.dir->read("refined/refine.csv").value_or("");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), r.deck.motions + 1) << name;
    EXPECT_EQ(csv.rfind("motion,iterations,converged,before_ratio_min", 0), 0u) << name;
    EXPECT_NE(r.refine.stdoutText.find("refined " + std::to_string(r.deck.motions) + " motions"),
              std::string::npos)
        << r.refine.stdoutText;
    // The written file is exactly groundsim's layout for these values.
    EXPECT_EQ(r.run.dir->read("refined/ACCRES"), recordfiles::formatAccres(r.written)) << name;
    // OUT holds the deck too, so report and export read it as a run of its
    // own; the refined records pass the report's checks.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"report", "refined", "--require"},
                                                 std::vector<std::string>{"export", "refined"}}) {
      const CommandRun after = testsupport::runGmtool(args, dir);
      EXPECT_EQ(after.status, 0) << name << " " << args[0] << ": " << after.stderrText;
    }
  }
}

// Between the periods solved on, a spectrum can dip where two peaks of an
// oscillator trade places (eurocode-8, motion 2, at 0.6145 s before the
// check grid); the deck's own grid periods lie within the tolerance too.
TEST(Refine, WithinTheToleranceOnTheDecksGrid) {
  GeneratedRun run = generate("examples/groundsim/eurocode-8/DATA");
  const CommandRun r = testsupport::runGmtool({"refine", "--jobs", "2"}, run.dir->path());
  EXPECT_EQ(r.status, 0) << r.stderrText;
  const deckinspection::LoadedDeck d = deckinspection::loadDeck(run.dir->path() / "DATA");
  const std::vector<recordfiles::Motion> written =
      recordfiles::readAccres(run.dir->path() / "refined" / "ACCRES", d.samplesPerMotion, d.motions);
  ASSERT_EQ(written.size(), static_cast<size_t>(d.motions));
  for (size_t m = 0; m < written.size(); ++m) {
    const double worst = worstRatio(written[m], d, deckGrid(*d.problem));
    EXPECT_LE(worst, kToleranceGoal) << "motion " << m + 1 << ": worst " << 100 * worst << " %";
  }
}

// A motion that does not converge is written in its best state and flagged;
// the result is the same whatever the number of threads. One adjustment a
// pass at 1 % leaves every motion of the run outside (at 5 % the rounds
// that continue the closest state converge some).
TEST(Refine, NonConvergenceIsFlaggedAndJobsDoNotChangeTheResult) {
  GeneratedRun run = generate("examples/refine/DATA");
  std::string bytes[2];
  const char* jobs[] = {"1", "3"};
  for (int k = 0; k < 2; ++k) {
    const std::string out = std::string("out") + jobs[k];
    const CommandRun r = testsupport::runGmtool(
        {"refine", "--max-iterations", "1", "--tolerance", "1", "--jobs", jobs[k], "--out", out},
        run.dir->path());
    EXPECT_EQ(r.status, 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("gmtool refine: motion 1 did not converge"), std::string::npos)
        << r.stderrText;
    EXPECT_NE(run.dir->read(out + "/refine.csv").value_or("").find(",no,"), std::string::npos);
    bytes[k] = run.dir->read(out + "/ACCRES").value_or("");
  }
  EXPECT_FALSE(bytes[0].empty());
  EXPECT_EQ(bytes[0], bytes[1]);
}

// The JSON on standard output and refine.csv hold the same figures, cell by
// cell: the CSV's "before_ratio_min" is the JSON's before.ratio_min, its
// "husid_max_diff" the motion's husid_max_diff, to the CSV's six significant
// digits.
TEST(Refine, JsonCarriesTheSameReport) {
  GeneratedRun run = generate("examples/groundsim/design-spectrum/DATA");
  const CommandRun r = testsupport::runGmtool(
      {"refine", "--json", "--max-iterations", "1", "--per-decade", "20"}, run.dir->path());
  const nlohmann::json j = nlohmann::json::parse(r.stdoutText);
  ASSERT_EQ(j["motions"].size(), 2u);
  EXPECT_EQ(j["periods"]["count"], 41u);
  EXPECT_EQ(j["periods"]["first"].get<double>(), 0.04);
  EXPECT_EQ(j["periods"]["last"].get<double>(), 4.0);
  EXPECT_EQ(j["damping"], nlohmann::json::array({0.05}));
  EXPECT_EQ(j["out"], "./refined");

  const auto rows = csvRows(run.dir->read("refined/refine.csv").value_or(""));
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string>& header = rows[0];
  ASSERT_EQ(header.size(), 3u + 2u * 13u + 8u + 2u + 1u + 7u);
  const size_t holdAt = 3u + 2u * 13u + 8u + 2u;
  EXPECT_EQ(header[holdAt - 2], "after_ratio_min_period_s");
  EXPECT_EQ(header[holdAt - 1], "after_ratio_max_period_s");
  EXPECT_EQ(header[holdAt], "pga_hold");
  EXPECT_EQ(header.back(), "at_rest_d5_75_s");
  bool allConverged = true;
  for (size_t m = 0; m < 2; ++m) {
    const nlohmann::json& motion = j["motions"][m];
    const std::vector<std::string>& row = rows[m + 1];
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[0], std::to_string(m + 1));
    EXPECT_EQ(motion["motion"], m + 1);
    EXPECT_EQ(row[1], std::to_string(motion["iterations"].get<int>()));
    EXPECT_EQ(row[2], motion["converged"].get<bool>() ? "yes" : "no");
    allConverged = allConverged && motion["converged"].get<bool>();
    for (size_t c = 3; c < header.size(); ++c) {
      if (c == holdAt) continue;
      const std::string& column = header[c];
      const size_t underscore = column.find('_');
      const std::string phase = column.substr(0, underscore), key = column.substr(underscore + 1);
      const bool ofPhase = phase == "before" || phase == "after";
      const nlohmann::json& group = ofPhase ? motion[phase] : motion;
      ASSERT_TRUE(group.contains(ofPhase ? key : column)) << column;
      const double inJson = group[ofPhase ? key : column].get<double>(), inCsv = std::stod(row[c]);
      EXPECT_NEAR(inCsv, inJson, 5.001e-6 * std::fabs(inJson)) << "motion " << m + 1 << " " << column;
    }
    EXPECT_EQ(motion["before"].size(), 13u);
    EXPECT_EQ(motion["after"].size(), 15u);
    const std::string& hold = row[holdAt];
    EXPECT_EQ(hold, motion["pga_hold"].get<std::string>());
    EXPECT_TRUE(hold == "held" || hold == "loosened" || hold == "released") << hold;
    EXPECT_EQ(motion.size(), 5u + 8u + 1u + 7u);
  }
  EXPECT_EQ(r.status, allConverged ? 0 : 1) << r.stderrText;
}

// The character columns describe the seed (before_), the seed brought to
// rest (at_rest_), the record as written (after_) and the change between them, over the matched band (the
// deck's grid range, 0.04 to 4 s, on both decks); a run folder's seeds are not scaled.
TEST_F(RefineAcceptance, CharacterColumnsCompareTheWrittenRecordWithItsSeed) {
  for (auto& [name, r] : *decks()) {
    const double dt = r.deck.problem->dt;
    const auto rows = csvRows(r.run.dir->read("refined/refine.csv").value_or(""));
    ASSERT_EQ(rows.size(), r.written.size() + 1) << name;
    const std::vector<std::string>& header = rows[0];
    for (size_t m = 0; m < r.written.size(); ++m) {
      const auto cell = [&](const std::string& column) {
        const auto at = std::find(header.begin(), header.end(), column);
        EXPECT_NE(at, header.end()) << column;
        return at == header.end() ? NAN : std::stod(rows[m + 1][static_cast<size_t>(at - header.begin())]);
      };
      const analysis::RecordMeasures b =
          analysis::measureRecord(r.seeds[m], dt, deckinspection::kDeckGravity);
      const analysis::RecordMeasures a =
          analysis::measureRecord(r.written[m], dt, deckinspection::kDeckGravity);
      const analysis::RecordMeasures rest =
          analysis::measureRecord(analysis::removeDrift(r.seeds[m], dt), dt, deckinspection::kDeckGravity);
      const analysis::FourierRatio f =
          analysis::fourierAmplitudeRatio(r.written[m], r.seeds[m], dt, 0.04, 4.0);
      const std::pair<const char*, double> expected[] = {
          {"before_pgv_pga_s", b.pgv / b.pga},
          {"after_pgv_pga_s", a.pgv / a.pga},
          {"before_d5_75_s", b.d75 - b.d5},
          {"after_d5_75_s", a.d75 - a.d5},
          {"at_rest_pgv_cm_s", rest.pgv},
          {"at_rest_pgv_pga_s", rest.pgv / rest.pga},
          {"at_rest_arias_m_s", rest.arias},
          {"husid_max_diff", analysis::husidMaxDifference(r.seeds[m], r.written[m], dt)},
          {"fourier_ratio_band_min", f.band.min},
          {"fourier_ratio_band_max", f.band.max},
          {"fourier_ratio_band_rms_ln", f.band.rmsLn},
          {"fourier_ratio_outside_min", f.outside.min},
          {"fourier_ratio_outside_max", f.outside.max},
          {"fourier_ratio_outside_rms_ln", f.outside.rmsLn},
          {"seed_scale", 1.0}};
      for (const auto& [column, value] : expected)
        EXPECT_NEAR(cell(column), value, 5.001e-6 * std::fabs(value))
            << name << " motion " << m + 1 << " " << column;
    }
  }
}

// The damping correction of EN 1998-1, 3.2.2.2(3), eq. (3.6), xi in %.
double eta(double dampingRatio) { return std::max(std::sqrt(10.0 / (5.0 + 100.0 * dampingRatio)), 0.55); }

// Several dampings at once: at each, the target is the deck's scaled by
// eta(xi) / eta(deck) (30 % meets the floor of 0.55), and the ratios
// reported are the true extremes over every damping, before and after: no
// less extreme than a scan at 1000 periods per decade, and (after, where the
// periods are reported) the ratio at one damping at the period reported.
TEST(Refine, SeveralDampingsAreMatchedAndReportedTogether) {
  GeneratedRun run = generate("examples/groundsim/design-spectrum/DATA");
  const std::vector<double> dampings = {0.03, 0.05, 0.3};
  const CommandRun r = testsupport::runGmtool({"refine", "--json", "--damping", "0.03,0.05,0.3",
                                               "--per-decade", "20", "--max-iterations", "3", "--jobs", "2"},
                                              run.dir->path());
  const nlohmann::json j = nlohmann::json::parse(r.stdoutText);
  EXPECT_EQ(j["damping"].get<std::vector<double>>(), dampings);
  const deckinspection::LoadedDeck d = deckinspection::loadDeck(run.dir->path() / "DATA");
  const groundsim::MotionProblem& p = *d.problem;
  ASSERT_EQ(p.damp(1), 0.05);
  ASSERT_EQ(j["periods"]["count"], analysis::logSpacedPeriods(p.tper(1), p.tper(p.nper), 20).size());
  const std::vector<double> periods = analysis::logSpacedPeriods(p.tper(1), p.tper(p.nper), 1000);
  const std::vector<recordfiles::Motion> records[] = {
      recordfiles::readAccres(run.dir->path() / "ACCRES", d.samplesPerMotion, d.motions),
      recordfiles::readAccres(run.dir->path() / "refined" / "ACCRES", d.samplesPerMotion, d.motions)};
  // The ratio at one damping and period, by the spectrum's own code.
  const auto ratioAt = [&](const recordfiles::Motion& acc, double damping, double period) {
    const double psa =
        analysis::responseSpectrum(acc, p.dt, std::span<const double>(&period, 1), damping)[0].psa;
    return psa / (deckinspection::targetPsa(d, std::span<const double>(&period, 1))[0] *
                  deckinspection::kDeckGravity * eta(damping) / eta(0.05));
  };
  const std::vector<double> target = deckinspection::targetPsa(d, periods);
  bool allConverged = true;
  std::map<double, int> oddsAt;  // motions at odds at each period
  for (size_t m = 0; m < static_cast<size_t>(d.motions); ++m) {
    allConverged = allConverged && j["motions"][m]["converged"].get<bool>();
    for (size_t phase = 0; phase < 2; ++phase) {
      double lo = HUGE_VAL, hi = 0.0;
      for (double damping : dampings) {
        const auto s = analysis::responseSpectrum(records[phase][m], p.dt, periods, damping);
        for (size_t i = 0; i < periods.size(); ++i) {
          const double ratio =
              s[i].psa / (target[i] * deckinspection::kDeckGravity * eta(damping) / eta(0.05));
          lo = std::min(lo, ratio);
          hi = std::max(hi, ratio);
        }
      }
      const nlohmann::json& reported = j["motions"][m][phase == 0 ? "before" : "after"];
      const std::string what = "motion " + std::to_string(m + 1) + (phase == 0 ? " before" : " after");
      const double low = reported["ratio_min"].get<double>(), high = reported["ratio_max"].get<double>();
      EXPECT_LE(low, lo * (1.0 + 1e-9)) << what;
      EXPECT_GE(high, hi * (1.0 - 1e-9)) << what;
      if (phase == 0) continue;
      const auto atOneDamping = [&](double period, double value) {
        return std::any_of(dampings.begin(), dampings.end(), [&](double damping) {
          return std::fabs(ratioAt(records[1][m], damping, period) / value - 1.0) < 1e-9;
        });
      };
      EXPECT_TRUE(atOneDamping(reported["ratio_min_period_s"].get<double>(), low)) << what;
      EXPECT_TRUE(atOneDamping(reported["ratio_max_period_s"].get<double>(), high)) << what;
    }
    // Dampings at odds: the grid's periods where the record's ratios to the
    // targets at two dampings lie further apart than 1.05 / 0.95. The
    // targets' ratio between 3 and 30 % is eta(0.03) / eta(0.3) = 2.03,
    // while at the grid's shortest period the spectra nearly agree.
    const std::vector<double> grid = analysis::logSpacedPeriods(p.tper(1), p.tper(p.nper), 20);
    size_t atOdds = 0;
    double first = 0.0, last = 0.0;
    for (double period : grid) {
      double lo = HUGE_VAL, hi = 0.0;
      for (double damping : dampings) {
        lo = std::min(lo, ratioAt(records[1][m], damping, period));
        hi = std::max(hi, ratioAt(records[1][m], damping, period));
      }
      if (!(hi > lo * 1.05 / 0.95)) continue;
      ++oddsAt[period];
      if (atOdds++ == 0) first = period;
      last = period;
    }
    const nlohmann::json& conflict = j["motions"][m]["damping_conflict"];
    EXPECT_EQ(conflict["periods"].get<size_t>(), atOdds) << "motion " << m + 1;
    EXPECT_EQ(conflict["first_period_s"].get<double>(), first) << "motion " << m + 1;
    EXPECT_EQ(conflict["last_period_s"].get<double>(), last) << "motion " << m + 1;
    EXPECT_EQ(first, grid.front()) << "motion " << m + 1;
  }
  size_t forEvery = 0;
  for (const auto& [period, motions] : oddsAt) forEvery += motions == d.motions ? 1 : 0;
  EXPECT_EQ(j["damping_conflict_every_motion"]["periods"].get<size_t>(), forEvery);
  EXPECT_EQ(r.status, allConverged ? 0 : 1) << r.stderrText;
  const std::string csv = recordfiles::readFileBytes(run.dir->path() / "refined" / "refine.csv");
  EXPECT_NE(csv.find(",damping_conflict_periods,damping_conflict_first_period_s,damping_conflict_last_period_"
                     "s,at_rest_"),
            std::string::npos);
  const CommandRun summary = testsupport::runGmtool(
      {"refine", "--damping", "0.03,0.05,0.3", "--per-decade", "20", "--max-iterations", "3", "--jobs", "2"},
      run.dir->path());
  EXPECT_NE(summary.stdoutText.find("dampings at odds at "), std::string::npos) << summary.stdoutText;
  EXPECT_NE(summary.stdoutText.find("every damped spectrum tends to the PGA"), std::string::npos);
}

// OUT is replaced whole, so refine refuses, before any work, a folder that
// holds anything it does not write, and replaces an earlier refinement.
TEST(Refine, ReplacesOnlyAFolderOfItsOwnFiles) {
  GeneratedRun run = generate("examples/groundsim/design-spectrum/DATA");
  const ScratchDir& dir = *run.dir;
  fs::create_directories(dir.path() / "notes");
  dir.write("notes/notes.txt", "mine");
  fs::create_directories(dir.path() / "nested" / "ACCRES");
  dir.write("afile", "mine too");
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink("elsewhere", dir.path() / "alias");
  const struct {
    const char* out;
    const char* says;
  } refused[] = {
      {"notes", "notes: holds notes.txt, which is not part of a refinement; not replaced"},
      {"nested", "nested: holds ACCRES, which is not part of a refinement; not replaced"},
      {"afile", "afile: exists and is not a refinement folder; not replaced"},
      {"alias", "alias: exists and is not a refinement folder; not replaced"},
  };
  for (const auto& c : refused) {
    const CommandRun r = testsupport::runGmtool({"refine", "--out", c.out}, dir.path());
    EXPECT_EQ(r.status, 2) << c.out;
    EXPECT_EQ(r.stderrText, std::string("gmtool refine: ") + c.says + "\n");
  }
  EXPECT_EQ(dir.read("notes/notes.txt"), "mine");
  EXPECT_TRUE(fs::is_directory(dir.path() / "nested" / "ACCRES"));
  EXPECT_EQ(dir.read("afile"), "mine too");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "alias"));

  const std::vector<std::string> quick = {"refine",           "--out", "earlier", "--per-decade", "10",
                                          "--max-iterations", "1"};
  ASSERT_LE(testsupport::runGmtool(quick, dir.path()).status, 1);
  const std::string first = dir.read("earlier/refine.csv").value_or("");
  std::vector<std::string> again = quick;
  again.insert(again.end(), {"--band", "0.1:2"});
  const CommandRun r = testsupport::runGmtool(again, dir.path());
  ASSERT_LE(r.status, 1) << r.stderrText;
  EXPECT_NE(dir.read("earlier/refine.csv").value_or(""), first);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path() / "earlier"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ACCRES", "DATA", "refine.csv"}));
  // Nothing staged is left beside it.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// Bad input: a clear error, status 2, nothing written.
TEST(Refine, BadInputIsRefusedAndNothingIsWritten) {
  GeneratedRun run = generate("examples/groundsim/design-spectrum/DATA");
  ScratchDir zeros;
  zeros.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  zeros.write("ACCRES",
              recordfiles::formatAccres({recordfiles::Motion(2001, 0.0), recordfiles::Motion(2001, 0.0)}));
  ScratchDir notFinite;
  notFinite.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  std::string nanRecords = run.accres;
  nanRecords.replace(nanRecords.find("\r\n") + 2, 17, "            nan\r\n");
  notFinite.write("ACCRES", nanRecords);
  ScratchDir noRecords;
  noRecords.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  struct Case {
    const ScratchDir* dir;
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {run.dir.get(), {"--band", "0.05:6"}, "not covered by the target"},  // beyond the target's 5 s
      {run.dir.get(), {"--band", "0.01:2"}, "shorter than 4 dt"},
      {run.dir.get(), {"--band", "0.02:0.03"}, "shorter than 4 dt"},
      {run.dir.get(), {"--band", "2:1"}, "0 < LO < HI"},
      {run.dir.get(), {"--band", "one:two"}, "--band: \"one:two\" is not LO:HI"},
      {run.dir.get(), {"--tolerance", "0"}, "positive percentage"},
      {run.dir.get(), {"--tolerance", "-5"}, "positive percentage"},
      {run.dir.get(), {"--damping", "0.05,1.5"}, "not a ratio"},
      {run.dir.get(), {"--jobs", "0"}, "--jobs"},
      {run.dir.get(), {"--out", "."}, "may not be, or contain"},
      {&zeros, {}, "all zeros: nothing to match"},
      {&noRecords, {}, "ACCRES"},
      {&notFinite, {}, "ACCRES:2: not a finite number"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"refine"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandRun r = testsupport::runGmtool(args, c.dir->path());
    const std::string label = c.args.empty() ? std::string(c.says) : c.args[0] + " " + c.args[1];
    EXPECT_EQ(r.status, 2) << label << ": " << r.stderrText;
    EXPECT_EQ(r.stderrText.rfind("gmtool refine: ", 0), 0u) << label << ": " << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << label << ": " << r.stderrText;
    EXPECT_FALSE(fs::exists(c.dir->path() / "refined")) << label;
  }
  EXPECT_EQ(run.dir->read("ACCRES"), run.accres);
}

TEST(Refine, HelpDescribesEveryOptionWithItsDefault) {
  ScratchDir dir;
  const CommandRun r = testsupport::runGmtool({"refine", "--help"}, dir.path());
  EXPECT_EQ(r.status, 0);
  const helptext::Described options[] = {
      {"DIR", ".", "DATA and ACCRES"},
      {"--out", "", "[default: DIR/refined]"},
      {"--tolerance", "5", "in %"},
      {"--band", "", "[default: the deck's grid range]"},
      {"--per-decade", "100", "Periods per decade"},
      {"--damping", "", "[default: the deck's matched damping]"},
      {"--max-iterations", "30", "in each pass"},
      {"--jobs", "1", "in parallel"},
      {"--json", "", "JSON"},
      {"--records", "", "PEER AT2"},
      {"--units", "", "g, m/s2 or cm/s2"},
      {"--dt", "", "one value a line"},
      {"--target", "", "Target for --records"},
      {"--no-keep-pulse", "", "pulse.toml beside the records"},
      {"--pulse-window", "2", "(Tp / W, Tp * W)"},
  };
  helptext::expectDescribed(r.stdoutText, options);
}

}  // namespace
