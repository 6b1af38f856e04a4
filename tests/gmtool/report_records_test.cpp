// gmtool report of recorded motions against a target table, and of
// components from several files or run folders: the figures against ones
// computed here from the files themselves, the components from AT2 files
// against the same components from run folders, and the input refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/spectrum.h"
#include "deckinspection/deck_load.h"
#include "tests/gmtool/report_support.h"
#include "tests/support/command_run.h"
#include "tests/support/program_run.h"
#include "tests/support/recorded_target.h"

namespace {

namespace fs = std::filesystem;
using reporttest::csvRows;
using reporttest::number;
using reporttest::Rows;
using testsupport::ec8Psa;
using testsupport::kElCentro;
using testsupport::runGmtool;
using testsupport::ScratchDir;

constexpr double kGravity = 981.0;  // cm/s2 per g, as the report divides PSA by

std::string shortest(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return {text, end};
}

// 61 periods from 0.02 s to 4 s: below El Centro's 4 dt = 0.04 s at first.
std::vector<double> tablePeriods() {
  std::vector<double> t;
  for (int i = 0; i <= 60; ++i) t.push_back(0.02 * std::pow(200.0, i / 60.0));
  return t;
}

std::string ec8Table() {
  std::string csv = "period_s,psa_g\n";
  for (double t : tablePeriods()) csv += shortest(t) + "," + shortest(ec8Psa(t)) + "\n";
  return csv;
}

// Log-log interpolation of the table's PSA, apart from the command's own.
double tablePsaAt(double t) {
  const std::vector<double> p = tablePeriods();
  const size_t i = static_cast<size_t>(std::upper_bound(p.begin(), p.end(), t) - p.begin());
  const size_t a = std::min(std::max<size_t>(i, 1), p.size() - 1) - 1;
  const double f = std::log(t / p[a]) / std::log(p[a + 1] / p[a]);
  return std::exp(std::log(ec8Psa(p[a])) + f * (std::log(ec8Psa(p[a + 1])) - std::log(ec8Psa(p[a]))));
}

// The AT2 file's values (g) in cm/s2, read plainly: four header lines, then numbers.
std::vector<double> at2Samples() {
  std::istringstream in(testsupport::readSourceFile("tests/recordfiles/data/IELC180.AT2"));
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  std::vector<double> acc;
  for (double v; in >> v;) acc.push_back(v * kGravity);
  return acc;
}

size_t column(const Rows& rows, const std::string& name) {
  const auto at = std::find(rows[0].begin(), rows[0].end(), name);
  EXPECT_NE(at, rows[0].end()) << name;
  return static_cast<size_t>(at - rows[0].begin());
}

bool near(double a, double b, double relative) {
  return std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b)) + 1e-12;
}

TEST(ReportRecords, ElCentroAgainstATargetTable) {
  ScratchDir dir;
  dir.write("ec8.csv", ec8Table());
  const auto run =
      runGmtool({"report", "--records", kElCentro.string(), "--target", "ec8.csv", "--out", "out", "--json"},
                dir.path());
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_NE(run.stderrText.find("4 dt = 0.04 s are skipped"), std::string::npos) << run.stderrText;
  const nlohmann::json j = nlohmann::json::parse(run.stdoutText);
  EXPECT_EQ(j["band_s"], nlohmann::json::array({0.04, 4.0})) << "the table's periods from 4 dt up";
  EXPECT_EQ(j["records"], nlohmann::json::array({"IELC180.AT2"}));
  EXPECT_TRUE(j["deck"]["pga_g"].is_null() && j["deck"]["cycles"].is_null());
  EXPECT_EQ(j["deck"]["damping"], 0.05);
  EXPECT_EQ(j["checks"].size(), 2u) << "the generic checks, as for a run folder";

  const std::vector<double> acc = at2Samples();
  ASSERT_EQ(acc.size(), 4000u);
  const Rows spectra = csvRows(*dir.read("out/spectra.csv"));
  const size_t motion = column(spectra, "motion_1_psa_g"), target = column(spectra, "target_psa_g");
  // 100 periods per decade over the band; the CSV holds them to 7 digits.
  const std::vector<double> periods = analysis::logSpacedPeriods(0.04, 4.0, 100);
  ASSERT_EQ(spectra.size(), periods.size() + 1);
  for (size_t i = 0; i < periods.size(); ++i) EXPECT_TRUE(near(number(spectra[i + 1][0]), periods[i], 1e-6));
  const auto own = analysis::responseSpectrum(acc, 0.01, periods, 0.05);
  double lowest = 1e9;
  for (size_t i = 0; i < periods.size(); ++i) {
    const std::vector<std::string>& row = spectra[i + 1];
    EXPECT_TRUE(near(number(row[motion]), own[i].psa / kGravity, 1e-6)) << periods[i];
    EXPECT_TRUE(near(number(row[target]), tablePsaAt(periods[i]), 1e-6)) << periods[i];
    lowest = std::min(lowest, own[i].psa / kGravity / tablePsaAt(periods[i]));
  }
  const Rows motions = csvRows(*dir.read("out/motions.csv"));
  double pga = 0.0;
  for (double a : acc) pga = std::max(pga, std::abs(a));
  EXPECT_TRUE(near(number(motions[1][column(motions, "pga_g")]), pga / kGravity, 1e-6));
  EXPECT_TRUE(near(number(motions[1][column(motions, "ratio_min")]), lowest, 1e-5));
  const std::string page = *dir.read("out/report.html");
  EXPECT_NE(page.find("IELC180.AT2"), std::string::npos);
  EXPECT_NE(page.find("<svg id=\"ratios\""), std::string::npos);
}

// A scratch folder with two run folders of one deck, the second with another
// seed, each run by groundsim and exported to AT2 files; and the deck's
// target as a table.
struct TwoRuns {
  ScratchDir dir;
  TwoRuns() {
    const std::string deck = testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA");
    run("run1", deck);
    std::string other = deck;
    other.replace(other.find("0.1234"), 6, "0.4321");
    run("run2", other);
    const deckinspection::LoadedDeck loaded = deckinspection::loadDeck(dir.path() / "run1/DATA");
    std::string csv = "period_s,psv_cm_s\n";
    for (int i = 0; i < loaded.problem->nresp; ++i)
      csv += shortest(loaded.problem->xresp.raw()[i]) + "," + shortest(loaded.problem->yresp.raw()[i]) + "\n";
    dir.write("target.csv", csv);
  }
  void run(const std::string& name, const std::string& deck) const {
    fs::create_directories(dir.path() / name);
    dir.write(name + "/DATA", deck);
    const auto gs = testsupport::runCommand({GROUNDSIM_EXE}, dir.path() / name);
    ASSERT_EQ(gs.status, 0) << gs.stderrText;
    ASSERT_EQ(runGmtool({"export", ".", "--format", "at2", "--out", "at2"}, dir.path() / name).status, 0);
  }
};

// Each cell of two tables alike within the AT2 files' 8 significant digits.
void expectTablesAlike(const std::string& a, const std::string& b, const std::string& name) {
  const Rows x = csvRows(a), y = csvRows(b);
  ASSERT_EQ(x.size(), y.size()) << name;
  EXPECT_EQ(x[0], y[0]) << name;
  for (size_t r = 1; r < x.size(); ++r) {
    ASSERT_EQ(x[r].size(), y[r].size()) << name;
    for (size_t c = 0; c < x[r].size(); ++c) {
      if (x[r][c].empty() || y[r][c].empty()) {
        EXPECT_EQ(x[r][c], y[r][c]) << name << " row " << r << " " << x[0][c];
        continue;
      }
      EXPECT_TRUE(near(number(x[r][c]), number(y[r][c]), 2e-6))
          << name << " row " << r << " " << x[0][c] << ": " << x[r][c] << " vs " << y[r][c];
    }
  }
}

TEST(ReportRecords, PairsFromAt2FilesAreThePairsOfTheRunFolders) {
  TwoRuns runs;
  const fs::path& d = runs.dir.path();
  // Motion k of each folder forms pair k: run1's 1 and run2's 1, then the 2s.
  const auto folders =
      runGmtool({"report", "run1", "run2", "--components", "2", "--dense", "--out", "folders"}, d);
  ASSERT_EQ(folders.status, 0) << folders.stderrText;
  const auto files = runGmtool({"report", "--records", "run1/at2/motion_01.at2", "run2/at2/motion_01.at2",
                                "run1/at2/motion_02.at2", "run2/at2/motion_02.at2", "--components", "2",
                                "--target", "target.csv", "--band", "0.04:4", "--dense", "--out", "files"},
                               d);
  ASSERT_EQ(files.status, 0) << files.stderrText;
  for (const char* table : {"spectra.csv", "motions.csv", "pairs.csv"})
    expectTablesAlike(*runs.dir.read(std::string("folders/") + table),
                      *runs.dir.read(std::string("files/") + table), table);
  const Rows pairs = csvRows(*runs.dir.read("files/pairs.csv"));
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_LT(std::abs(number(pairs[1][column(pairs, "correlation")])), 0.5) << "two independent motions";
}

struct BadInput {
  std::vector<std::string> args;
  std::string message;
};

TEST(ReportRecords, BadInputIsRefusedAndNothingWritten) {
  TwoRuns runs;
  const fs::path& d = runs.dir.path();
  std::string deck3 = testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA");
  deck3.replace(deck3.find("    5    2   50"), 15, "    5    3   50");
  runs.run("run3", deck3);
  std::string deck4 = testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA");
  deck4.replace(deck4.find("    0.0100    0.3000"), 20, "    0.0200    0.3000");
  runs.run("run4", deck4);
  std::string v200, v150, step02 = "", dampings = "period_s,psa_g_d0.02,psa_g_d0.05\n";
  for (int i = 0; i < 200; ++i) {
    const std::string a = shortest(std::sin(0.3 * i) + 0.01);
    v200 += a + "\n";
    if (i < 150) v150 += a + "\n";
    step02 += shortest(0.02 * i) + " " + a + "\n";
  }
  for (double t : {0.05, 0.5, 5.0}) dampings += shortest(t) + ",0.4,0.3\n";
  runs.dir.write("v200.txt", v200);
  runs.dir.write("v150.txt", v150);
  runs.dir.write("step02.txt", step02);
  runs.dir.write("dampings.csv", dampings);
  const std::string elc = kElCentro.string();
  const std::vector<std::string> target = {"--target", "target.csv", "--out", "out"};
  const auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "report");
    args.insert(args.end(), target.begin(), target.end());
    return args;
  };
  const BadInput cases[] = {
      {with({"--records", elc, "step02.txt", "--units", "g", "--components", "2"}),
       "--components: group 1: step02.txt (0.02 s step, 200 samples) is not sampled as IELC180.AT2 (0.01 s "
       "step, 4000 samples)"},
      {with({"--records", "v200.txt", "v150.txt", "--dt", "0.01", "--units", "cm/s2", "--components", "2"}),
       "group 1: v150.txt (0.01 s step, 150 samples) is not sampled as v200.txt"},
      {with({"--records", "v200.txt", "v150.txt", "--dt", "0.01", "--units", "cm/s2"}),
       "a report draws its records on one time axis"},
      {with({"--records", elc, elc, elc, "--components", "2"}),
       "--components: 3 motions do not split into pairs"},
      {{"report", "run1", "run3", "--components", "2", "--out", "out"}, "run3 holds 3 motions, run1 2"},
      {{"report", "run1", "run4", "--components", "2", "--out", "out"},
       "--components: the components differ in time step: run4 at 0.02 s, run1 at 0.01 s"},
      {{"report", "run1", "run2", "--components", "3", "--out", "out"},
       "2 run folders give pairs: use --components 2"},
      {{"report", "run1", "run2", "run3", "run1", "--components", "3", "--out", "out"},
       "at most three run folders"},
      {{"report", "--records", elc, "--out", "out"}, "--records needs --target"},
      {{"report", "--records", elc, "--target", "target.csv"}, "--records needs --out OUT"},
      {{"report", "run1", "--records", elc, "--target", "target.csv", "--out", "out"},
       "DIR and --records are two inputs"},
      {{"report", "--records", elc, "--target", "dampings.csv", "--out", "out"},
       "holds targets for the dampings 0.02, 0.05; a report shows one, give --damping D"},
      {with({"--records", elc, "--code", "ec8", "--t1", "0.5"}), "ec8 on recorded motions needs --ag-s"},
      {with({"--records", elc, "--band", "0.05:8"}), "target.csv"},
      {with({"--records", elc, "--damping", "5"}), "--damping: 5 is not a ratio in (0, 1)"},
      {{"report", "run1", "--target", "target.csv", "--out", "out"}, "--target: only with --records"},
  };
  for (const BadInput& c : cases) {
    const auto run = runGmtool(c.args, d);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
    EXPECT_FALSE(fs::exists(d / "out")) << c.message;
    EXPECT_FALSE(fs::exists(d / "run1/report")) << c.message;
  }
}

}  // namespace
