// gmtool report on the shipped examples and on records with known answers:
// the tables, the measures, the checks and what --require makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "analysis/spectrum.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"
#include "recordfiles/accres.h"
#include "tests/gmtool/help_text.h"
#include "tests/gmtool/report_support.h"
#include "tests/support/command_run.h"

namespace {

using reporttest::csvRows;
using reporttest::number;
using reporttest::Rows;
using testsupport::runGmtool;

constexpr double kGravity = 981.0;  // cm/s2 per g, as the decks enter pga

std::string spectraHeader(int motions) {
  std::string h = "period_s,target_psa_g";
  for (int m = 1; m <= motions; ++m) h += ",motion_" + std::to_string(m) + "_psa_g";
  return h + ",mean_psa_g";
}

// The design-spectrum deck made a suite of `motions` motions, their records
// sines of 2001 samples: motion m (from 0) of angular step `step(m)` and
// amplitude `amplitude(m)` cm/s2.
template <class Step, class Amplitude>
void writeSineSuite(testsupport::ScratchDir& dir, int motions, Step step, Amplitude amplitude) {
  std::string data = testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA");
  const std::string counts = "    1    5    2   50   20    0";
  std::string count = std::to_string(motions);
  count.insert(0, 5 - count.size(), ' ');  // nmotion's five columns
  data.replace(data.find(counts), counts.size(), "    1    5" + count + "   50   20    0");
  dir.write("DATA", data);
  std::vector<recordfiles::Motion> records;
  for (int m = 0; m < motions; ++m) {
    recordfiles::Motion a(2001);
    for (size_t i = 0; i < a.size(); ++i) a[i] = amplitude(m) * std::sin(step(m) * static_cast<double>(i));
    records.push_back(std::move(a));
  }
  dir.write("ACCRES", recordfiles::formatAccres(records));
}

// How often `what` stands in `text`.
size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Report, TablesOfTheShippedExamples) {
  struct Case {
    const char* example;
    int motions, gridPeriods;
    double first, last;  // the grid's range, s
    bool target;
    double pgaG;  // the deck's pga
  };
  const Case cases[] = {
      {"design-spectrum", 2, 50, 0.04, 4.0, true, 0.3},
      {"listed-grid", 1, 12, 0.05, 3.0, true, 0.25},
      {"density-points", 3, 30, 0.05, 2.0, false, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    const auto dir = reporttest::runExample(c.example);
    for (bool dense : {false, true}) {
      std::vector<std::string> args = {"report"};
      if (dense) args.push_back("--dense");
      const auto run = runGmtool(args, dir->path());
      ASSERT_EQ(run.status, 0) << run.stderrText;
      const std::string spectraText = *dir->read("report/spectra.csv");
      const std::string motionsText = *dir->read("report/motions.csv");
      EXPECT_EQ(spectraText.substr(0, spectraText.find('\n')), spectraHeader(c.motions));
      EXPECT_EQ(motionsText.substr(0, motionsText.find('\n')),
                "motion,pga_g,pgv_cm_s,pgd_cm,arias_m_s,d5_95_s,v_end_cm_s,d_end_cm,ratio_min,ratio_max,rms_"
                "ln_ratio");
      const Rows spectra = csvRows(spectraText);
      const Rows motions = csvRows(motionsText);
      const size_t periods = dense ? static_cast<size_t>(std::ceil(100.0 * std::log10(c.last / c.first))) + 1
                                   : static_cast<size_t>(c.gridPeriods);
      ASSERT_EQ(spectra.size(), periods + 1);
      ASSERT_EQ(motions.size(), static_cast<size_t>(c.motions) + 1);
      EXPECT_NEAR(number(spectra[1][0]), c.first, 1e-9);
      EXPECT_NEAR(number(spectra.back()[0]), c.last, 1e-9);
      for (size_t i = 1; i < spectra.size(); ++i) {
        ASSERT_EQ(spectra[i].size(), static_cast<size_t>(c.motions) + 3);
        EXPECT_EQ(spectra[i][1].empty(), !c.target);
        double sum = 0.0;
        for (int m = 0; m < c.motions; ++m) sum += number(spectra[i][2 + static_cast<size_t>(m)]);
        EXPECT_NEAR(number(spectra[i].back()), sum / c.motions, 1e-6 * sum);
      }
      for (size_t m = 1; m < motions.size(); ++m) {
        EXPECT_EQ(motions[m][0], std::to_string(m));
        // Every record is scaled to the deck's pga (ACCRES keeps 0.0001 cm/s2).
        EXPECT_NEAR(number(motions[m][1]), c.pgaG, 0.0001 / kGravity) << "motion " << m;
        for (size_t k = 8; k <= 10; ++k) EXPECT_EQ(motions[m][k].empty(), !c.target);
      }
    }
  }
}

// The target column is the deck's own points as PSA: at a grid period that
// is also a target point, psv * (2 pi / T) / 981.
TEST(Report, TargetColumnIsTheDecksPointsAsPsaInG) {
  const auto dir = reporttest::runExample("design-spectrum");
  ASSERT_EQ(runGmtool({"report"}, dir->path()).status, 0);
  const Rows spectra = csvRows(*dir->read("report/spectra.csv"));
  struct Point {
    size_t row;
    double period, psv;  // from the deck's group 11
  };
  for (const Point& p : {Point{1, 0.04, 2.9977}, Point{50, 4.0, 29.2746}}) {
    ASSERT_NEAR(number(spectra[p.row][0]), p.period, 1e-12);
    EXPECT_NEAR(number(spectra[p.row][1]), p.psv * 2.0 * std::numbers::pi / p.period / kGravity, 1e-6);
  }
}

// A deck's "ACCRES" replaced by sine bursts: a(t) = A sin(2 pi t / Tp) for
// n whole cycles, then rest; motion 2 adds one sample of 1.5 A in the rest.
TEST(Report, MeasuresOfASineBurst) {
  constexpr double kAmplitude = 200.0, kCycle = 1.0, kDt = 0.01;
  constexpr int kCycles = 3, kSamples = 2001;
  const double w = 2.0 * std::numbers::pi / kCycle;
  recordfiles::Motion burst(kSamples, 0.0);
  for (int i = 0; i * kDt <= kCycles * kCycle + 1e-9; ++i)
    burst[static_cast<size_t>(i)] = kAmplitude * std::sin(w * i * kDt);
  recordfiles::Motion spiked = burst;
  spiked[1000] = 1.5 * kAmplitude;

  testsupport::ScratchDir dir;
  dir.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  dir.write("ACCRES", recordfiles::formatAccres({burst, spiked}));
  const auto run = runGmtool({"report", "--json"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const Rows motions = csvRows(*dir.read("report/motions.csv"));

  // Closed forms of the continuous burst: v = A/w (1 - cos wt), d = A/w (t - sin(wt)/w);
  // the Husid integral of sin^2 is t/2 - sin(2wt)/(4w).
  const double duration = kCycles * kCycle;
  const auto husid = [&](double t) { return t / 2.0 - std::sin(2.0 * w * t) / (4.0 * w); };
  const auto husidTime = [&](double fraction) {
    double lo = 0.0, hi = duration;
    while (hi - lo > 1e-9) (husid(0.5 * (lo + hi)) < fraction * husid(duration) ? lo : hi) = 0.5 * (lo + hi);
    return lo;
  };
  struct Expect {
    size_t column;
    const char* name;
    double value, tolerance;
  };
  const Expect expected[] = {
      {1, "pga_g", kAmplitude / kGravity, 1e-6},
      {2, "pgv_cm_s", 2.0 * kAmplitude / w, 1e-3 * 2.0 * kAmplitude / w},
      {3, "pgd_cm", kAmplitude * duration / w, 1e-3 * kAmplitude * duration / w},
      {4, "arias_m_s", std::numbers::pi / (2.0 * kGravity) * kAmplitude * kAmplitude * duration / 2.0 / 100.0,
       1e-3},
      {5, "d5_95_s", husidTime(0.95) - husidTime(0.05), 0.01},
      {6, "v_end_cm_s", 0.0, 0.01},
      {7, "d_end_cm", kAmplitude * duration / w, 1e-3 * kAmplitude * duration / w},
  };
  for (const Expect& e : expected) EXPECT_NEAR(number(motions[1][e.column]), e.value, e.tolerance) << e.name;
  EXPECT_NEAR(number(motions[2][1]), 1.5 * kAmplitude / kGravity, 1e-6);

  // Only the spiked record stands on one sample and ends moving (1.5 A dt = 3 cm/s).
  const nlohmann::json summary = nlohmann::json::parse(run.stdoutText);
  EXPECT_EQ(summary["motions"][0]["lone_peak"], false);
  EXPECT_EQ(summary["motions"][0]["end_velocity"], false);
  EXPECT_EQ(summary["motions"][1]["lone_peak"], true);
  EXPECT_EQ(summary["motions"][1]["end_velocity"], true);
  EXPECT_NEAR(summary["motions"][1]["v_end_cm_s"].get<double>(), 1.5 * kAmplitude * kDt, 1e-3);

  // The bursts end 95 cm away (A T / w), past the 10 cm drift limit; at a
  // hundredth of A, 0.95 cm, short of it. The summary's last column (after
  // eight cells, 79 characters) names the flags.
  EXPECT_EQ(summary["motions"][0]["displacement_drift"], true);
  recordfiles::Motion small = burst;
  for (double& a : small) a *= 0.01;
  dir.write("ACCRES", recordfiles::formatAccres({small, spiked}));
  const auto json = runGmtool({"report", "--json"}, dir.path());
  const auto text = runGmtool({"report"}, dir.path());
  ASSERT_EQ(text.status, 0) << text.stderrText;
  EXPECT_EQ(nlohmann::json::parse(json.stdoutText)["motions"][0]["displacement_drift"], false);
  std::istringstream lines(text.stdoutText);
  std::map<std::string, std::string> flagsOfMotion;
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 6) flagsOfMotion[line.substr(0, 6)] = line.size() > 79 ? line.substr(79) : "";
  EXPECT_EQ(flagsOfMotion.at("     1"), "");
  EXPECT_EQ(flagsOfMotion.at("     2"), "lone peak, end velocity, displacement drift");
}

// The checks in the JSON agree with its own spectra rows, and --require turns
// a failing check into status 1.
TEST(Report, ChecksAndRequire) {
  const auto dir = reporttest::runExample("design-spectrum");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--tolerance", "-50:100"},
      {"--mean-min", "0.99"},
      {"--band", "0.1:1", "--tolerance=-12:20"},
      {"--dense", "--band", "0.2:3"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> args = {"report", "--json", "--require"};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = runGmtool(args, dir->path());
    ASSERT_TRUE(run.status == 0 || run.status == 1) << run.stderrText;
    const nlohmann::json s = nlohmann::json::parse(run.stdoutText);
    const double lo = s["band_s"][0], hi = s["band_s"][1];
    const double meanMin = s["mean_min"];
    const double low = 1.0 + s["tolerance_percent"][0].get<double>() / 100.0;
    const double high = 1.0 + s["tolerance_percent"][1].get<double>() / 100.0;
    // Recomputed from the rows: the mean's lowest ratio, and each motion within its limits.
    double meanRatioMin = INFINITY;
    bool meanPasses = true, motionPasses[2] = {true, true};
    for (const auto& row : s["spectra"]) {
      const double t = row["period_s"];
      if (t < lo * (1 - 1e-9) || t > hi * (1 + 1e-9)) continue;
      const double target = row["target_psa_g"];
      meanRatioMin = std::min(meanRatioMin, row["mean_psa_g"].get<double>() / target);
      meanPasses = meanPasses && row["mean_psa_g"].get<double>() / target >= meanMin;
      for (int m = 0; m < 2; ++m) {
        const double r = row["motion_" + std::to_string(m + 1) + "_psa_g"].get<double>() / target;
        motionPasses[m] = motionPasses[m] && r >= low && r <= high;
      }
    }
    EXPECT_DOUBLE_EQ(s["mean_ratio_min"].get<double>(), meanRatioMin);
    ASSERT_EQ(s["checks"].size(), 3u);
    EXPECT_EQ(s["checks"][0]["check"], "suite_mean");
    EXPECT_EQ(s["checks"][0]["outcome"], meanPasses ? "pass" : "fail");
    for (size_t m = 0; m < 2; ++m)
      EXPECT_EQ(s["checks"][1 + m]["outcome"], motionPasses[m] ? "pass" : "fail");
    const bool passed = meanPasses && motionPasses[0] && motionPasses[1];
    EXPECT_EQ(s["passed"], passed);
    EXPECT_EQ(run.status, passed ? 0 : 1);
  }
  // Both outcomes occur among the cases above: the example's motions leave
  // -10 %..+30 % and stay inside -50 %..+100 %.
  EXPECT_EQ(runGmtool({"report", "--require"}, dir->path()).status, 1);
  EXPECT_EQ(runGmtool({"report"}, dir->path()).status, 0);
  EXPECT_EQ(runGmtool({"report", "--require", "--tolerance", "-50:100"}, dir->path()).status, 0);
}

TEST(Report, WithoutTargetPointsTheRatioChecksAreSkipped) {
  const auto dir = reporttest::runExample("density-points");
  const auto run = runGmtool({"report", "--json", "--require"}, dir->path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const nlohmann::json s = nlohmann::json::parse(run.stdoutText);
  EXPECT_TRUE(s["mean_ratio_min"].is_null());
  for (const auto& check : s["checks"]) EXPECT_EQ(check["outcome"], "skipped");
  const auto text = runGmtool({"report"}, dir->path());
  EXPECT_NE(text.stdoutText.find("skipped: the deck has no target points"), std::string::npos)
      << text.stdoutText;
}

// A suite beyond the page's fifty detailed motions: the files and the JSON
// hold every motion, the page and the printed table the first fifty.
TEST(Report, LargeSuitesAreWholeInTheFilesAndSummedUpOnThePage) {
  constexpr int kMotions = 60;
  testsupport::ScratchDir dir;
  writeSineSuite(
      dir, kMotions, [](int m) { return 0.05 * (1 + m % 7); }, [](int) { return 100.0; });
  const auto run = runGmtool({"report"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(csvRows(*dir.read("report/motions.csv")).size(), kMotions + 1u);
  EXPECT_EQ(csvRows(*dir.read("report/spectra.csv"))[0].size(), kMotions + 3u);
  const std::string page = *dir.read("report/report.html");
  const auto count = [&](const std::string& what) { return occurrences(page, what); };
  // The plots draw every motion in one grey layer and the worst three in
  // colour; the tables list fifty.
  EXPECT_EQ(count("<path class=\"layer motions\""), 4u);   // spectra, ratios, Husid, Fourier
  EXPECT_EQ(count("<section class=\"motion\""), 1u + 3u);  // the suite's envelope, the worst three
  EXPECT_EQ(count("class=\"series motion\""), 4u * 3u);
  const size_t table = page.find("<table class=\"motions\">");
  const std::string rows = page.substr(table, page.find("</table>", table) - table);
  size_t rowCount = 0;
  for (size_t at = rows.find("<tr>"); at != std::string::npos; at = rows.find("<tr>", at + 1)) ++rowCount;
  EXPECT_EQ(rowCount, 1u + 50u);
  EXPECT_NE(page.find("The tables list motions 1&ndash;50 of 60"), std::string::npos);
  EXPECT_NE(run.stdoutText.find("(motions 51-60 in motions.csv)"), std::string::npos) << run.stdoutText;
  const auto json = runGmtool({"report", "--json"}, dir.path());
  EXPECT_EQ(nlohmann::json::parse(json.stdoutText)["motions"].size(), static_cast<size_t>(kMotions));
}

// Beyond ten motions the densities, the pairs and the seed keep the page's
// large-suite form: one grey layer per plot, the worst three in colour.
TEST(Report, LargeSuitesDrawTheDensitiesPairsAndSeedAsLayers) {
  testsupport::ScratchDir dir;
  writeSineSuite(
      dir, 60, [](int m) { return 0.05 * (1 + m % 7); }, [](int m) { return 100.0 * (1.0 + 0.01 * m); });
  // The run as its own seed: what is drawn, not what it shows, is checked here.
  const auto run = runGmtool({"report", "--psd", "--components", "2", "--seed", "."}, dir.path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const std::string page = *dir.read("report/report.html");
  const auto count = occurrences;
  const auto plot = [&](const std::string& id) {
    const size_t at = page.find("<svg id=\"" + id + "\"");
    return at == std::string::npos ? std::string() : page.substr(at, page.find("</svg>", at) - at);
  };
  EXPECT_EQ(count(plot("psd"), "<path class=\"layer motions\""), 1u);
  EXPECT_EQ(count(plot("psd"), "class=\"series motion\""), 3u);
  EXPECT_EQ(count(plot("rotd"), "<path class=\"layer pairs\""), 1u);
  EXPECT_EQ(count(plot("rotd"), "class=\"series pair\""), 3u);
  EXPECT_EQ(count(page, "<svg id=\"pair-"), 3u);  // of 30 pairs
  EXPECT_EQ(count(plot("seed-spectra"), "<path class=\"layer motions\""), 1u);
  EXPECT_EQ(count(plot("seed-spectra"), "class=\"series seed\""), 3u);
  EXPECT_EQ(count(page, "<section class=\"motion seed\""), 3u);
}

// A large suite's legend names the layer and the worst motions, not each
// motion: 120 motions leave every plot taller than its legend.
TEST(Report, LegendOfALargeSuiteStaysShorterThanItsPlot) {
  testsupport::ScratchDir dir;
  writeSineSuite(
      dir, 120, [](int m) { return 0.03 * (1 + m % 11); }, [](int) { return 100.0; });
  ASSERT_EQ(runGmtool({"report"}, dir.path()).status, 0);
  const std::string page = *dir.read("report/report.html");
  const auto attribute = [](const std::string& element, const std::string& name) {
    const size_t at = element.find(" " + name + "=\"") + name.size() + 3;
    return reporttest::number(element.substr(at, element.find('"', at) - at));
  };
  size_t plots = 0;
  for (size_t at = page.find("<svg id=\""); at != std::string::npos; at = page.find("<svg id=\"", at + 1)) {
    const std::string svg = page.substr(at, page.find("</svg>", at) - at);
    const size_t frameAt = svg.find("<rect class=\"frame\"");
    const std::string frame = svg.substr(frameAt, svg.find("/>", frameAt) - frameAt);
    const size_t legendAt = svg.find("<g class=\"legend\">");
    if (legendAt == std::string::npos) continue;
    ++plots;
    double lowest = 0.0;  // the legend's lowest text baseline
    const std::string legend = svg.substr(legendAt, svg.find("</g>", legendAt) - legendAt);
    for (size_t t = legend.find("<text"); t != std::string::npos; t = legend.find("<text", t + 1))
      lowest = std::max(lowest, attribute(legend.substr(t, legend.find('>', t) - t), "y"));
    const double title = 20.0;  // the title's baseline, above the legend
    EXPECT_LT(lowest - title, attribute(frame, "height")) << svg.substr(0, 40);
    EXPECT_LT(lowest, attribute(frame, "y")) << "the legend overlaps the plot: " << svg.substr(0, 40);
  }
  EXPECT_EQ(plots, 4u);  // spectra, ratios, Husid, Fourier
}

// The deck's title is text of the user's: shown on the page, never markup.
TEST(Report, TitleIsEscapedOnThePage) {
  const auto dir = reporttest::runExample("design-spectrum");
  const std::string data = *dir->read("DATA");
  std::string title = "<script>alert(1)</script> & \"q\"";
  title.resize(80, ' ');
  dir->write("DATA", title + data.substr(data.find('\n')));
  ASSERT_EQ(runGmtool({"report"}, dir->path()).status, 0);
  const std::string page = *dir->read("report/report.html");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("<h1>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;q&quot;</h1>"),
            std::string::npos);
}

// With --dense, a motion's ratio_min and ratio_max are its true extremes
// over the band: as far out as a scan at 1500 periods per decade (by the
// spectrum's own code) finds, never less far than the deck's grid, and not
// further than what the record has (a value of its ratio somewhere).
TEST(Report, DenseGivesTheTrueExtremesOfEachMotion) {
  const auto dir = reporttest::runExample("design-spectrum");
  std::vector<Rows> tables;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"report"}, std::vector<std::string>{"report", "--dense"}}) {
    const auto run = runGmtool(args, dir->path());
    ASSERT_EQ(run.status, 0) << run.stderrText;
    tables.push_back(csvRows(*dir->read("report/motions.csv")));
  }
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir->path() / "DATA");
  const groundsim::MotionProblem& p = *deck.problem;
  const std::vector<recordfiles::Motion> records =
      recordfiles::readAccres(dir->path() / "ACCRES", deck.samplesPerMotion, deck.motions);
  const std::vector<double> periods = analysis::logSpacedPeriods(p.tper(1), p.tper(p.nper), 1500);
  const std::vector<double> target = deckinspection::targetPsa(deck, periods);
  for (size_t m = 0; m < records.size(); ++m) {
    const auto s = analysis::responseSpectrum(records[m], p.dt, periods, p.damp(1));
    double lo = HUGE_VAL, hi = 0.0;
    for (size_t i = 0; i < periods.size(); ++i) {
      const double ratio = s[i].psa / (target[i] * deckinspection::kDeckGravity);
      lo = std::min(lo, ratio), hi = std::max(hi, ratio);
    }
    const std::vector<std::string>& grid = tables[0][m + 1];
    const std::vector<std::string>& dense = tables[1][m + 1];
    // motions.csv keeps 6 significant digits.
    EXPECT_LE(number(dense[8]), lo * (1.0 + 1e-5)) << "motion " << m + 1;
    EXPECT_GE(number(dense[9]), hi * (1.0 - 1e-5)) << "motion " << m + 1;
    EXPECT_LE(number(dense[8]), number(grid[8])) << "motion " << m + 1;
    EXPECT_GE(number(dense[9]), number(grid[9])) << "motion " << m + 1;
    EXPECT_GT(number(dense[8]), lo - 0.01) << "motion " << m + 1;
    EXPECT_LT(number(dense[9]), hi + 0.01) << "motion " << m + 1;
  }
}

TEST(Report, HelpGivesEveryOptionAndItsDefault) {
  testsupport::ScratchDir dir;
  const auto run = runGmtool({"report", "--help"}, dir.path());
  ASSERT_EQ(run.status, 0);
  const helptext::Described options[] = {
      {"DIR", ".", "DATA and ACCRES"},
      {"--out", "", "(default: DIR/report)"},
      {"--dense", "", "100 periods per decade"},
      {"--band", "", "(default: the grid's range)"},
      {"--mean-min", "0.9", "suite mean"},
      {"--tolerance", "-10:30", "percent"},
      {"--require", "", "status 1"},
      {"--json", "", "JSON"},
      {"--components", "", "pairs (2: H1, H2)"},
      {"--t1", "", "fundamental period"},
      {"--code", "", "{ec8,asce7-22,srp3.7.1,asce4-16}"},
      {"--ag-s", "", "(default: the deck's pga)"},
      {"--period-range", "", "(default: the checked band)"},
      {"--matched", "", "spectrally matched"},
      {"--psd", "", "psd.csv"},
      {"--psd-target", "", "rg1.60"},
      {"--records", "", "PEER AT2"},
      {"--units", "", "g, m/s2 or cm/s2"},
      {"--dt", "", "one value a line"},
      {"--target", "", "PROBLEM.toml"},
      {"--damping", "", "the table's one damping"},
      {"--seed", "", "refined from"},
  };
  helptext::expectDescribed(run.stdoutText, options);
}

}  // namespace
