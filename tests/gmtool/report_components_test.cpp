// gmtool report with components, design codes and densities: each new column
// against the figure computed here, apart from the command, from the run's
// own ACCRES; the checks' JSON and what --require makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>

#include "analysis/correlation.h"
#include "analysis/fourier.h"
#include "analysis/measures.h"
#include "analysis/psd.h"
#include "analysis/spectrum.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_summary.h"
#include "deckinspection/deck_target.h"
#include "problem/design_psd.h"
#include "recordfiles/accres.h"
#include "reportdata/report_data.h"
#include "tests/gmtool/report_support.h"
#include "tests/support/command_run.h"

namespace {

using reporttest::csvRows;
using reporttest::number;
using reporttest::Rows;
using testsupport::runGmtool;

constexpr double kGravity = 981.0;  // cm/s2 per g, as the decks enter pga
constexpr double kDt = 0.01, kDamping = 0.05;
constexpr int kSamples = 2001;

std::vector<recordfiles::Motion> motionsOf(const testsupport::ScratchDir& dir, int motions,
                                           int samples = kSamples) {
  return recordfiles::readAccres(dir.path() / "ACCRES", samples, motions);
}

// The column of `name` in the header row.
size_t column(const Rows& rows, const std::string& name) {
  const auto at = std::find(rows[0].begin(), rows[0].end(), name);
  EXPECT_NE(at, rows[0].end()) << name;
  return static_cast<size_t>(at - rows[0].begin());
}

// Boore's RotD spectra the plain way: the pair rotated explicitly by every
// angle 0..179 deg, each rotated record's own spectrum, then the median and
// the largest over the angles.
struct Rotated {
  std::vector<double> rotd50, rotd100;  // PSA, g
  std::vector<int> angle100;
};

Rotated rotateExplicitly(const recordfiles::Motion& x1, const recordfiles::Motion& x2,
                         const std::vector<double>& periods) {
  std::vector<std::array<double, 180>> psa(periods.size());
  for (int a = 0; a < 180; ++a) {
    const double t = a * std::numbers::pi / 180.0;
    recordfiles::Motion r(x1.size());
    for (size_t i = 0; i < r.size(); ++i) r[i] = x1[i] * std::cos(t) + x2[i] * std::sin(t);
    const auto spectrum = analysis::responseSpectrum(r, kDt, periods, kDamping);
    for (size_t p = 0; p < periods.size(); ++p) psa[p][static_cast<size_t>(a)] = spectrum[p].psa / kGravity;
  }
  Rotated out;
  for (const auto& peaks : psa) {
    const auto largest = std::max_element(peaks.begin(), peaks.end());
    out.rotd100.push_back(*largest);
    out.angle100.push_back(static_cast<int>(largest - peaks.begin()));
    std::array<double, 180> sorted = peaks;
    std::sort(sorted.begin(), sorted.end());
    out.rotd50.push_back(0.5 * (sorted[89] + sorted[90]));
  }
  return out;
}

double pearson(const recordfiles::Motion& x, const recordfiles::Motion& y) {
  double mx = 0.0, my = 0.0;
  for (size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
  mx /= static_cast<double>(x.size());
  my /= static_cast<double>(y.size());
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

TEST(ReportComponents, PairColumnsAgreeWithTheRecordsRotatedExplicitly) {
  const auto dir = reporttest::runExample("design-spectrum");
  constexpr double kT1 = 0.5;
  const auto run = runGmtool({"report", "--components", "2", "--t1", "0.5", "--band", "0.1:2"}, dir->path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const Rows spectra = csvRows(*dir->read("report/spectra.csv"));
  const Rows motions = csvRows(*dir->read("report/motions.csv"));
  const Rows pairs = csvRows(*dir->read("report/pairs.csv"));
  const auto records = motionsOf(*dir, 2);

  std::vector<double> periods;
  for (size_t i = 1; i < spectra.size(); ++i) periods.push_back(number(spectra[i][0]));
  const Rotated rotated = rotateExplicitly(records[0], records[1], periods);
  const size_t c50 = column(spectra, "pair_1_rotd50_psa_g"), c100 = column(spectra, "pair_1_rotd100_psa_g");
  double ratioMin = INFINITY, ratioMax = -INFINITY;
  for (size_t p = 0; p < periods.size(); ++p) {
    const std::vector<std::string>& row = spectra[p + 1];
    EXPECT_NEAR(number(row[c50]), rotated.rotd50[p], 2e-6 * rotated.rotd50[p]) << periods[p];
    EXPECT_NEAR(number(row[c100]), rotated.rotd100[p], 2e-6 * rotated.rotd100[p]) << periods[p];
    // RotD100 is the largest over the angles, 0 and 90 deg (H1, H2) among them.
    EXPECT_GE(number(row[c100]), std::max(number(row[2]), number(row[3])) * (1 - 1e-6));
    if (periods[p] >= 0.1 * (1 - 1e-9) && periods[p] <= 2.0 * (1 + 1e-9)) {
      ratioMin = std::min(ratioMin, number(row[c100]) / number(row[1]));
      ratioMax = std::max(ratioMax, number(row[c100]) / number(row[1]));
    }
  }

  const double whole = pearson(records[0], records[1]);
  EXPECT_EQ(motions[0].back(), "correlation");
  for (size_t m = 1; m <= 2; ++m) {
    EXPECT_EQ(motions[m][column(motions, "pair")], "1");
    EXPECT_NEAR(number(motions[m][column(motions, "correlation")]), whole, 1e-7);
  }

  const std::vector<std::string> header = {"pair",
                                           "h1",
                                           "h2",
                                           "correlation",
                                           "correlation_strong",
                                           "rotd100_angle_deg_at_t1",
                                           "rotd100_ratio_min",
                                           "rotd100_ratio_max"};
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], header);
  EXPECT_EQ(pairs[1][0], "1");
  EXPECT_EQ(pairs[1][1], "1");
  EXPECT_EQ(pairs[1][2], "2");
  EXPECT_NEAR(number(pairs[1][3]), whole, 1e-7);
  const double strong = analysis::componentCorrelation({records[0], kDt}, {records[1], kDt}, kGravity).strong;
  EXPECT_NEAR(number(pairs[1][4]), strong, 1e-7);
  const std::vector<double> atT1 = {kT1};
  EXPECT_EQ(number(pairs[1][5]), rotateExplicitly(records[0], records[1], atT1).angle100[0]);
  EXPECT_NEAR(number(pairs[1][6]), ratioMin, 1e-6 * ratioMin);
  EXPECT_NEAR(number(pairs[1][7]), ratioMax, 1e-6 * ratioMax);

  // The JSON carries the same figures.
  const auto json =
      runGmtool({"report", "--json", "--components", "2", "--t1", "0.5", "--band", "0.1:2"}, dir->path());
  const nlohmann::json s = nlohmann::json::parse(json.stdoutText);
  EXPECT_NEAR(s["pairs"][0]["correlation_strong"].get<double>(), strong, 1e-12);
  EXPECT_EQ(s["pairs"][0]["rotd100_angle_deg_at_t1"], number(pairs[1][5]));
  EXPECT_NEAR(s["spectra"][0]["pair_1_rotd100_psa_g"].get<double>(), rotated.rotd100[0],
              2e-6 * rotated.rotd100[0]);
  EXPECT_EQ(s["motions"][1]["pair"], 1);
}

// Triplets: the vertical belongs to no horizontal pair, and its correlations
// with both horizontals are given in the JSON.
TEST(ReportComponents, TripletsCorrelateTheVerticalWithBothHorizontals) {
  const auto dir = reporttest::runExample("density-points");
  const auto run = runGmtool({"report", "--json", "--components", "3"}, dir->path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const nlohmann::json s = nlohmann::json::parse(run.stdoutText);
  const auto records = motionsOf(*dir, 3, s["deck"]["samples"].get<int>());
  const Rows motions = csvRows(*dir->read("report/motions.csv"));
  const size_t pair = column(motions, "pair"), corr = column(motions, "correlation");
  EXPECT_EQ(motions[3][pair], "");
  EXPECT_EQ(motions[3][corr], "");
  EXPECT_EQ(motions[2][pair], "1");
  const Rows pairs = csvRows(*dir->read("report/pairs.csv"));
  ASSERT_EQ(pairs.size(), 2u);
  // No T1: no angle column; no target: no ratio range.
  EXPECT_EQ(pairs[0].size(), 7u);
  EXPECT_EQ(pairs[1][5], "");
  EXPECT_EQ(s["pairs"][0]["v"], 3);
  EXPECT_NEAR(s["pairs"][0]["correlation_h1_v"].get<double>(), pearson(records[0], records[2]), 1e-9);
  EXPECT_NEAR(s["pairs"][0]["correlation_h2_v"].get<double>(), pearson(records[1], records[2]), 1e-9);
}

TEST(ReportComponents, PsdColumnsAreTheStrongMotionDensityAgainstTheTarget) {
  const auto dir = reporttest::runExample("design-spectrum");
  ASSERT_EQ(runGmtool({"report"}, dir->path()).status, 0);
  EXPECT_FALSE(dir->read("report/psd.csv")) << "no density without --psd or a code that checks it";
  EXPECT_FALSE(dir->read("report/pairs.csv")) << "no pairs without --components";
  const auto run = runGmtool({"report", "--json", "--psd", "--psd-target", "rg1.60"}, dir->path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const nlohmann::json rows = nlohmann::json::parse(run.stdoutText)["psd"];
  const Rows psd = csvRows(*dir->read("report/psd.csv"));
  ASSERT_EQ(psd[0], (std::vector<std::string>{"frequency_hz", "target_psd_cm2_s3", "motion_1_psd_cm2_s3",
                                              "motion_2_psd_cm2_s3"}));
  // 100 per decade from 0.1 Hz to the Nyquist frequency, 50 Hz.
  ASSERT_EQ(psd.size(), 1 + static_cast<size_t>(std::ceil(100.0 * std::log10(500.0))) + 1);
  EXPECT_EQ(number(psd[1][0]), 0.1);
  EXPECT_NEAR(number(psd.back()[0]), 50.0, 1e-9);
  // The figures of the JSON, in full, and the table's to its 7 digits.
  ASSERT_EQ(rows.size(), psd.size() - 1);
  std::vector<double> frequencies;
  for (const auto& row : rows) frequencies.push_back(row["frequency_hz"].get<double>());
  const auto near = [&](size_t i, size_t cell, const std::string& key, double expected) {
    EXPECT_NEAR(rows[i][key].get<double>(), expected, 1e-12 * expected) << key << " at " << frequencies[i];
    EXPECT_NEAR(number(psd[i + 1][cell]), expected, 5e-7 * expected) << key << " at " << frequencies[i];
  };
  const auto records = motionsOf(*dir, 2);
  for (size_t m = 0; m < 2; ++m) {
    const analysis::RecordMeasures x = analysis::measureRecord(records[m], kDt, kGravity);
    const auto part = analysis::strongMotionPart(records[m], kDt, x.d5, x.d75);
    const auto f = analysis::fourierAmplitude(part, kDt);
    const auto expected = analysis::bandAveraged(
        analysis::onesidedPsd(f.amplitude, f.df, static_cast<double>(part.size()) * kDt), frequencies, 0.2);
    for (size_t i = 0; i < frequencies.size(); ++i)
      near(i, 2 + m, "motion_" + std::to_string(m + 1) + "_psd_cm2_s3", expected[i]);
  }
  for (size_t i = 0; i < frequencies.size(); ++i)
    near(i, 1, "target_psd_cm2_s3", problem::rg160TargetPsd(frequencies[i], 0.3));
  // Without a target density the target's cells stay empty.
  ASSERT_EQ(runGmtool({"report", "--psd"}, dir->path()).status, 0);
  EXPECT_EQ(csvRows(*dir->read("report/psd.csv"))[1][1], "");
}

// A target density from a table covering exactly the band the density rule
// checks, 0.3-24 Hz, as a power law S = c / f (exact in log-log): psd.csv's
// target is that law inside, empty outside, whatever the deck's pga; the
// rule's figure is the lowest ratio of psd.csv's columns over the band. A
// table short of the band, or not a table, is refused before anything is written.
TEST(ReportComponents, TargetDensityFromATable) {
  const auto dir = reporttest::runExample("design-spectrum");
  dir->write("psd.csv", "# c / f\nfrequency_hz,psd_cm2_s3\n0.3,200\n24,2.5\n");
  const auto run =
      runGmtool({"report", "--json", "--code", "srp3.7.1", "--psd-target", "psd.csv"}, dir->path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const Rows psd = csvRows(*dir->read("report/psd.csv"));
  std::vector<double> lowest(2, INFINITY);
  size_t inside = 0;
  for (size_t i = 1; i < psd.size(); ++i) {
    const double f = number(psd[i][0]);
    if (f < 0.3 || f > 24.0) {
      EXPECT_EQ(psd[i][1], "") << f;
      continue;
    }
    ++inside;
    // Both cells to 7 digits.
    EXPECT_NEAR(number(psd[i][1]), 60.0 / f, 1.1e-6 * 60.0 / f) << f;
    for (size_t m = 0; m < 2; ++m) lowest[m] = std::min(lowest[m], number(psd[i][2 + m]) / (60.0 / f));
  }
  EXPECT_GT(inside, 190u);
  const nlohmann::json checks = nlohmann::json::parse(run.stdoutText)["checks"];
  size_t found = 0;
  for (const auto& c : checks) {
    if (c["clause"] != "Appendix A") continue;
    const size_t m = c["subject"] == "motion 1" ? 0 : 1;
    EXPECT_NEAR(c["value"].get<double>(), lowest[m], 2e-6 * lowest[m]) << c.dump();
    EXPECT_EQ(c["limit"], 0.8);
    ++found;
  }
  EXPECT_EQ(found, 2u);

  const struct {
    const char* table;
    const char* message;
  } bad[] = {
      {"frequency_hz,psd_cm2_s3\n0.3,200\n23.9,2.5\n",
       "gmtool report: short.csv:3: the density runs from 0.3 to 23.9 Hz"},
      {"frequency_hz,psd_cm2_s3\n0.31,200\n24,2.5\n",
       "gmtool report: short.csv:2: the density runs from 0.31 to 24 Hz"},
      {"frequency_hz,psd\n0.3,200\n24,2.5\n", "gmtool report: short.csv:1: unknown column \"psd\""},
  };
  for (const auto& b : bad) {
    dir->write("short.csv", b.table);
    const auto refused =
        runGmtool({"report", "--code", "srp3.7.1", "--psd-target", "short.csv", "--out", "r2"}, dir->path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.stderrText.starts_with(b.message)) << refused.stderrText;
    EXPECT_FALSE(std::filesystem::exists(dir->path() / "r2"));
  }
  const auto unknown = runGmtool({"report", "--psd-target", "rg1.6", "--out", "r2"}, dir->path());
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.stderrText.find("neither a known density (rg1.60) nor a table (FILE.csv)"),
            std::string::npos);
}

// The design-spectrum deck with `motions` motions and an envelope level of
// `level` s (its rise is 2 s, its duration 20 s).
std::unique_ptr<testsupport::ScratchDir> runVariant(int motions, double level) {
  std::string data = testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA");
  const std::string counts = "    1    5    2   50   20    0", envelope = "    2    2.0000    8.0000";
  char changed[64];
  std::snprintf(changed, sizeof changed, "    1    5%5d   50   20    0", motions);
  data.replace(data.find(counts), counts.size(), changed);
  std::snprintf(changed, sizeof changed, "    2    2.0000%10.4f", level);
  data.replace(data.find(envelope), envelope.size(), changed);
  auto dir = std::make_unique<testsupport::ScratchDir>();
  dir->write("DATA", data);
  EXPECT_EQ(testsupport::runProgram(GROUNDSIM_EXE, *dir).status, 0);
  return dir;
}

// Every check is one object of the same keys; "passed" is true only when none
// fails, and --require turns a failure into status 1.
TEST(ReportComponents, ChecksJsonShapeAndRequire) {
  const auto dir = runVariant(4, 10.0);
  struct Case {
    std::vector<std::string> options;
    std::set<std::string> codes;
  };
  const Case cases[] = {
      {{}, {"generic"}},
      {{"--code", "ec8", "--t1", "0.5"}, {"ec8"}},
      {{"--code", "ec8", "--t1", "0.5", "--ag-s", "0.31"}, {"ec8"}},
      {{"--components", "2", "--code", "asce7-22", "--period-range", "0.1:2"}, {"asce7-22"}},
      {{"--components", "2", "--code", "srp3.7.1", "--code", "asce4-16", "--code", "srp3.7.1"},
       {"srp3.7.1", "asce4-16"}},
  };
  std::set<bool> outcomes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "generic" : c.options.back());
    std::vector<std::string> args = {"report", "--json", "--require"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = runGmtool(args, dir->path());
    ASSERT_TRUE(run.status == 0 || run.status == 1) << run.stderrText;
    const nlohmann::json s = nlohmann::json::parse(run.stdoutText);
    bool anyFails = false;
    std::set<std::string> codes;
    ASSERT_FALSE(s["checks"].empty());
    for (const auto& check : s["checks"]) {
      for (const char* key : {"code", "clause", "rule", "value", "limit", "outcome"})
        EXPECT_TRUE(check.contains(key)) << key << " in " << check.dump();
      codes.insert(check["code"].get<std::string>());
      const std::string outcome = check["outcome"];
      EXPECT_TRUE(outcome == "pass" || outcome == "fail" || outcome == "skipped") << outcome;
      anyFails = anyFails || outcome == "fail";
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(s["passed"], !anyFails);
    EXPECT_EQ(run.status, anyFails ? 1 : 0);
    outcomes.insert(anyFails);
    // srp3.7.1 asked twice is judged once.
    if (c.codes.size() == 2) {
      EXPECT_EQ(s["codes"], (nlohmann::json{"srp3.7.1", "asce4-16"}));
    }
  }
  EXPECT_EQ(outcomes, (std::set<bool>{false, true})) << "the cases pass and fail both";
}

// EC8's rules at their limits: the suite above passes every rule; ag S a
// little above its mean PGA, or an envelope level a little short of 10 s,
// fails that rule alone, and --require says so.
TEST(ReportComponents, Ec8RulesAtTheirLimits) {
  struct Case {
    double level;
    const char* agS;
    const char* failing;  // the clause that fails, or "" when all pass
  };
  const Case cases[] = {
      {10.0, "0.3", ""},
      {10.0, "0.2997", ""},
      {10.0, "0.3003", "3.2.3.1.2(4)b"},
      {9.99, "0.3", "3.2.3.1.2(3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.agS) + " " + std::to_string(c.level));
    const auto dir = runVariant(4, c.level);
    const auto run = runGmtool(
        {"report", "--json", "--require", "--code", "ec8", "--t1", "0.5", "--ag-s", c.agS}, dir->path());
    const nlohmann::json s = nlohmann::json::parse(run.stdoutText);
    std::set<std::string> failing;
    for (const auto& check : s["checks"])
      if (check["outcome"] == "fail") failing.insert(check["clause"].get<std::string>());
    EXPECT_EQ(failing, *c.failing ? std::set<std::string>{c.failing} : std::set<std::string>{});
    EXPECT_EQ(run.status, *c.failing ? 1 : 0);
  }
}

// The figures of the codes' checks are the report's own: recomputed here
// from its tables and the records.
TEST(ReportComponents, CodeChecksReadTheReportsFigures) {
  const auto dir = runVariant(4, 10.0);
  const auto run =
      runGmtool({"report", "--json", "--components", "2", "--t1", "0.5", "--code", "ec8", "--code",
                 "asce7-22", "--period-range", "0.2:2", "--matched", "--code", "srp3.7.1"},
                dir->path());
  ASSERT_TRUE(run.status == 0) << run.stderrText;
  const nlohmann::json s = nlohmann::json::parse(run.stdoutText);
  const auto records = motionsOf(*dir, 4);
  const auto find = [&](const std::string& code, const std::string& clause, const std::string& subject,
                        const std::string& ruleWord) -> nlohmann::json {
    for (const auto& c : s["checks"])
      if (c["code"] == code && c["clause"] == clause && c["subject"] == subject &&
          c["rule"].get<std::string>().find(ruleWord) != std::string::npos)
        return c;
    ADD_FAILURE() << code << " " << clause << " " << subject << " " << ruleWord;
    return nlohmann::json::object();
  };
  const auto lowestOver = [&](const std::string& key, double lo, double hi) {
    double lowest = INFINITY;
    for (const auto& row : s["spectra"]) {
      const double t = row["period_s"];
      if (t >= lo * (1 - 1e-9) && t <= hi * (1 + 1e-9))
        lowest = std::min(lowest, row[key].get<double>() / row["target_psa_g"].get<double>());
    }
    return lowest;
  };
  // ec8: 4 records, their mean pga against the deck's 0.3 g, the mean spectrum over 0.1-1 s, a 10 s level.
  double meanPga = 0.0;
  for (const auto& m : s["motions"]) meanPga += m["pga_g"].get<double>() / 4.0;
  EXPECT_EQ(find("ec8", "3.2.3.1.2(4)a", "suite", "records")["value"], 4.0);
  EXPECT_NEAR(find("ec8", "3.2.3.1.2(4)b", "suite", "zero-period")["value"].get<double>(), meanPga, 1e-12);
  EXPECT_EQ(find("ec8", "3.2.3.1.2(4)b", "suite", "zero-period")["limit"], 0.3);
  EXPECT_DOUBLE_EQ(find("ec8", "3.2.3.1.2(4)c", "suite", "mean")["value"].get<double>(),
                   lowestOver("mean_psa_g", 0.1, 1.0));
  EXPECT_EQ(find("ec8", "3.2.3.1.2(3)", "motion 3", "stationary")["value"], 10.0);
  // asce7-22, matched: the mean of the two pairs' RotD100 over 0.2-2 s against 1.1.
  double lowest = INFINITY;
  for (const auto& row : s["spectra"]) {
    const double t = row["period_s"];
    if (t < 0.2 * (1 - 1e-9) || t > 2.0 * (1 + 1e-9)) continue;
    const double mean =
        row["pair_1_rotd100_psa_g"].get<double>() / 2.0 + row["pair_2_rotd100_psa_g"].get<double>() / 2.0;
    lowest = std::min(lowest, mean / row["target_psa_g"].get<double>());
  }
  const nlohmann::json matched = find("asce7-22", "16.2.3.3", "suite", "matched");
  EXPECT_NEAR(matched["value"].get<double>(), lowest, 1e-12);
  EXPECT_EQ(matched["limit"], 1.1);
  EXPECT_EQ(find("asce7-22", "16.2.2", "suite", "pairs")["value"], 2.0);
  // srp3.7.1: each record's durations, the pairs' correlations; no target density, no density rule.
  const std::string history = "II.1.B Option 1 Approach 2";
  for (size_t m = 0; m < 4; ++m) {
    const std::string subject = "motion " + std::to_string(m + 1);
    const auto x = analysis::measureRecord(records[m], kDt, kGravity);
    EXPECT_EQ(find("srp3.7.1", history, subject, "total duration")["value"], 20.0);
    EXPECT_NEAR(find("srp3.7.1", history, subject, "strong-motion")["value"].get<double>(), x.d5_75, 1e-12);
  }
  EXPECT_NEAR(find("srp3.7.1", "II.1.B", "motions 3 and 4", "correlation")["value"].get<double>(),
              std::fabs(pearson(records[2], records[3])), 1e-9);
  EXPECT_EQ(find("srp3.7.1", "Appendix A", "suite", "PSD")["outcome"], "skipped");

  // The summary names the codes it shows, and says when it shows the generic checks.
  const auto text = runGmtool({"report", "--code", "ec8", "--t1", "0.5"}, dir->path());
  EXPECT_NE(text.stdoutText.find("Checks of ec8:\n"), std::string::npos) << text.stdoutText;
  EXPECT_NE(text.stdoutText.find("ec8 3.2.3.1.2(4)c, suite: "), std::string::npos) << text.stdoutText;
  EXPECT_NE(runGmtool({"report"}, dir->path()).stdoutText.find("Generic checks"), std::string::npos);
}

}  // namespace

namespace {

// The page's cells of one table row of the given class, their markup and
// the few entities the page writes replaced.
std::vector<std::vector<std::string>> pageRows(const std::string& html, const std::string& rowClass) {
  std::vector<std::vector<std::string>> rows;
  const std::string open = "<tr class=\"" + rowClass + "\">";
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const std::string tr = html.substr(at, html.find("</tr>", at) - at);
    std::vector<std::string> cells;
    for (size_t td = tr.find("<td"); td != std::string::npos; td = tr.find("<td", td + 1)) {
      const size_t start = tr.find('>', td) + 1;
      std::string cell = tr.substr(start, tr.find("</td>", start) - start);
      for (const auto& [entity, text] :
           {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&ndash;", "-"}, {"&amp;", "&"}})
        for (size_t k = cell.find(entity); k != std::string::npos; k = cell.find(entity, k))
          cell.replace(k, std::string(entity).size(), text);
      cells.push_back(cell);
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// With --code the page's checks are the codes' checks the verdict follows,
// row for row those of the JSON, and the generic checks are not shown.
// srp3.7.1 judges each spectrum on its own grid, 100 frequencies per decade
// over 0.1-50 Hz kept to where the target runs, whatever the report's grid:
// the same checks with and without --dense, their figures recomputed here on
// that grid from the records.
TEST(ReportComponents, RecordByRecordCodesJudgeTheGridTheyName) {
  const auto dir = runVariant(2, 10.0);
  const auto plain = runGmtool({"report", "--json", "--code", "srp3.7.1"}, dir->path());
  const auto dense =
      runGmtool({"report", "--json", "--code", "srp3.7.1", "--dense", "--out", "d"}, dir->path());
  ASSERT_EQ(plain.status, 0) << plain.stderrText;
  ASSERT_EQ(dense.status, 0) << dense.stderrText;
  const nlohmann::json a = nlohmann::json::parse(plain.stdoutText)["checks"],
                       b = nlohmann::json::parse(dense.stdoutText)["checks"];
  EXPECT_EQ(a, b);

  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir->path() / "DATA");
  const groundsim::MotionProblem& p = *deck.problem;
  const int intervals = 270;  // ceil(100 log10(50 / 0.1))
  std::vector<double> periods;
  for (int k = intervals; k >= 0; --k) {
    const double t = 1.0 / (0.1 * std::pow(500.0, static_cast<double>(k) / intervals));
    if (t >= p.xresp(1) && t <= p.xresp(p.nresp)) periods.push_back(t);
  }
  const std::vector<double> target = deckinspection::targetPsa(deck, periods);
  const auto records = motionsOf(*dir, 2);
  for (size_t m = 0; m < 2; ++m) {
    const auto spectrum = analysis::responseSpectrum(records[m], kDt, periods, kDamping);
    double lowest = INFINITY, highest = 0.0;
    int run = 0, longest = 0;
    for (size_t i = 0; i < periods.size(); ++i) {
      const double r = spectrum[i].psa / kGravity / target[i];
      lowest = std::min(lowest, r);
      highest = std::max(highest, r);
      run = r < 1.0 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    const std::string subject = "motion " + std::to_string(m + 1);
    for (const auto& c : a) {
      if (c["subject"] != subject) continue;
      const std::string rule = c["rule"];
      if (rule.starts_with("lowest spectrum")) {
        EXPECT_NEAR(c["value"].get<double>(), lowest, 1e-9);
      }
      if (rule.starts_with("highest spectrum")) {
        EXPECT_NEAR(c["value"].get<double>(), highest, 1e-9);
      }
      if (rule.starts_with("most adjacent")) {
        EXPECT_EQ(c["value"].get<double>(), longest);
      }
    }
  }
  // Where the target stops short of 0.1-50 Hz (here 0.03-5 s), the gap to
  // the band's end is the widest the points-per-decade rule finds.
  const double widest = std::max(10.0 / periods.back(), 50.0 * periods.front());
  ASSERT_GT(widest, std::pow(10.0, 0.01));
  for (const auto& c : a)
    if (c["rule"].get<std::string>().starts_with("spectrum points per decade")) {
      EXPECT_NEAR(c["value"].get<double>(), 1.0 / std::log10(widest), 1e-9);
      EXPECT_EQ(c["outcome"], "fail");
    }
}

TEST(ReportComponents, PageListsTheChecksTheVerdictFollows) {
  const auto dir = runVariant(4, 10.0);
  const auto run = runGmtool(
      {"report", "--json", "--components", "2", "--t1", "0.5", "--code", "ec8", "--code", "srp3.7.1"},
      dir->path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  const nlohmann::json checks = nlohmann::json::parse(run.stdoutText)["checks"];
  const std::string html = *dir->read("report/report.html");
  const auto rows = pageRows(html, "code-check");
  ASSERT_EQ(rows.size(), checks.size());
  bool failed = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const nlohmann::json& c = checks[i];
    ASSERT_EQ(rows[i].size(), 7u) << i;
    EXPECT_EQ(rows[i][0], c["code"]) << i;
    EXPECT_EQ(rows[i][1], c["clause"]) << i;
    EXPECT_EQ(rows[i][2], c["subject"]) << i;
    EXPECT_EQ(rows[i][3], c["rule"]) << i;
    EXPECT_EQ(rows[i][6], c["outcome"]) << i;
    failed = failed || c["outcome"] == "fail";
    if (c["outcome"] == "skipped") continue;
    // Four significant digits, then where the figure is found.
    const double value = c["value"], limit = c["limit"];
    EXPECT_NEAR(std::stod(rows[i][4]), value, 5e-4 * std::fabs(value)) << i << " " << rows[i][4];
    EXPECT_NEAR(std::stod(rows[i][5]), limit, 5e-4 * std::fabs(limit)) << i << " " << rows[i][5];
    const char* where = c.contains("period_s") ? " s" : c.contains("frequency_hz") ? " Hz" : "";
    EXPECT_TRUE(rows[i][4].ends_with(where)) << rows[i][4];
  }
  EXPECT_TRUE(
      std::any_of(checks.begin(), checks.end(), [](const auto& c) { return c["code"] == "srp3.7.1"; }));
  EXPECT_EQ(html.find("<table class=\"checks\">"), std::string::npos);
  EXPECT_EQ(html.find("of target over"), std::string::npos);
  EXPECT_NE(html.find(failed ? "A check fails" : "All checks pass"), std::string::npos);
}

// One run has one time step; a pair whose records differ in length (records
// given in-process) is refused, saying which pair and what differs.
TEST(ReportComponents, ComponentsOfDifferentLengthsAreRefused) {
  const auto dir = reporttest::runExample("design-spectrum");
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir->path() / "DATA");
  const deckinspection::DeckSummary summary = deckinspection::summarizeDeck(deck, "DATA");
  std::vector<recordfiles::Motion> motions = motionsOf(*dir, 2);
  motions[1].pop_back();
  reportdata::ReportOptions options;
  options.components = 2;
  try {
    (void)reportdata::buildReport(deck, summary, motions, options);
    ADD_FAILURE() << "a pair of 2001 and 2000 samples was accepted";
  } catch (const reportdata::OptionError& e) {
    EXPECT_EQ(e.option, "--components");
    EXPECT_STREQ(e.what(),
                 "pair 1 (motions 1, 2): the components differ in length: H1 2001 samples, H2 2000 samples");
  }
}

}  // namespace
