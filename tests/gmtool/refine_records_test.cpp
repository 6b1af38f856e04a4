// gmtool refine --records: recorded motions matched to a target table and
// written back in their own form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/measures.h"
#include "analysis/oscillator.h"
#include "recordfiles/recorded_motion.h"
#include "tests/support/command_run.h"
#include "tests/support/csv_table.h"
#include "tests/support/program_run.h"
#include "tests/support/recorded_target.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CommandRun;
using testsupport::ec8Psa;
using testsupport::kElCentro;
using testsupport::ScratchDir;

std::string ec8Table(const std::string& column = "psa_g") {
  std::string csv = "period_s," + column + "\n";
  for (int i = 0; i <= 60; ++i) {
    const double t = 0.02 * std::pow(200.0, i / 60.0);
    csv += std::to_string(t) + "," + std::to_string(ec8Psa(t)) + "\n";
  }
  return csv;
}

std::vector<std::string> lines(const std::string& text, size_t count) {
  std::vector<std::string> out;
  for (size_t a = 0; out.size() < count && a < text.size();) {
    const size_t b = text.find('\n', a);
    out.push_back(text.substr(a, b - a));
    a = b + 1;
  }
  return out;
}

// The worst |sd / target - 1| of a record over log-spaced periods of the band.
double worstDeviation(const recordfiles::RecordedMotion& r, double lo, double hi) {
  double worst = 0.0;
  for (int i = 0; i <= 200; ++i) {
    const double t = lo * std::pow(hi / lo, i / 200.0);
    const double w = 2.0 * std::numbers::pi / t;
    const double target = ec8Psa(t) * 981.0 / (w * w);
    worst = std::max(worst, std::abs(analysis::peakResponse(r.samples, r.dt, t, 0.05).sd / target - 1.0));
  }
  return worst;
}

// El Centro against a code spectrum: scaled first, matched, written as AT2
// with its own header, and the report agrees with the file written.
TEST(RefineRecords, ElCentroMatchesACodeSpectrumAndKeepsItsAt2Header) {
  ScratchDir dir;
  dir.write("ec8.csv", ec8Table());
  const CommandRun r = testsupport::runGmtool(
      {"refine", "--records", kElCentro.string(), "--target", "ec8.csv", "--out", "out"}, dir.path());
  ASSERT_LE(r.status, 1) << r.stderrText;
  const std::string original = testsupport::readSourceFile("tests/recordfiles/data/IELC180.AT2");
  const std::string written = dir.read("out/IELC180.AT2").value_or("");
  EXPECT_EQ(lines(written, 4), lines(original, 4));  // NPTS and DT on the fourth
  const recordfiles::RecordedMotion refined =
      recordfiles::readRecordedMotion(dir.path() / "out/IELC180.AT2", {});
  EXPECT_EQ(refined.samples.size(), 4000u);
  EXPECT_EQ(refined.dt, 0.01);

  const auto table = testsupport::csvNamedRows(dir.read("out/refine.csv").value_or(""));
  ASSERT_EQ(table.size(), 1u);
  const auto& row = table[0];
  // El Centro is far from this target: one factor brings it near first.
  EXPECT_GT(std::stod(row.at("seed_scale")), 1.0);
  // The band starts at 4 dt, where the table reaches down further.
  EXPECT_EQ(r.stdoutText.find("periods from 0.04 to 4 s"), r.stdoutText.find("periods from"));
  const double worst = worstDeviation(refined, 0.04, 4.0);
  EXPECT_EQ(row.at("converged") == "yes", r.status == 0);
  if (r.status == 0) {
    EXPECT_LE(worst, 0.05 + 1e-6);
  }
  EXPECT_LE(std::stod(row.at("after_ratio_min")), 1.0 - worst + 1e-4);
  // The scaled seed's peak acceleration is held.
  EXPECT_NEAR(std::stod(row.at("after_pga_cm_s2")) / std::stod(row.at("before_pga_cm_s2")), 1.0, 0.10);
}

// A problem file's target, as gmtool deck reads it: matched at the problem's
// damping; another damping has no target there.
TEST(RefineRecords, AProblemFilesTargetIsMatchedAtItsDamping) {
  ScratchDir dir;
  dir.write("problem.toml", testsupport::readSourceFile("examples/groundsim/eurocode-8/problem.toml"));
  const std::vector<std::string> args = {"refine", "--records", kElCentro.string(), "--target",
                                         "problem.toml"};
  std::vector<std::string> ok = args;
  ok.insert(ok.end(), {"--out", "out"});
  const CommandRun r = testsupport::runGmtool(ok, dir.path());
  ASSERT_LE(r.status, 1) << r.stderrText;
  const auto table = testsupport::csvNamedRows(dir.read("out/refine.csv").value_or(""));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].at("converged") == "yes", r.status == 0);
  std::vector<std::string> other = args;
  other.insert(other.end(), {"--damping", "0.02", "--out", "other"});
  const CommandRun refused = testsupport::runGmtool(other, dir.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.stderrText.find("problem.toml:"), std::string::npos) << refused.stderrText;
  EXPECT_NE(refused.stderrText.find("damping 0.02"), std::string::npos) << refused.stderrText;
  EXPECT_FALSE(fs::exists(dir.path() / "other"));
}

// Text records of different steps in one run, each matched on its own
// step and written back line for line in its own layout.
TEST(RefineRecords, TextRecordsOfDifferentStepsRoundTrip) {
  ScratchDir dir;
  dir.write("ec8.csv", ec8Table("psa_g_d0.05"));
  const recordfiles::RecordedMotion elCentro = recordfiles::readRecordedMotion(kElCentro, {});
  std::string coarse, fine;
  for (size_t i = 0; i < 2000; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    const double a = elCentro.samples[i], next = elCentro.samples[std::min<size_t>(i + 1, 1999)];
    coarse += std::to_string(t) + " " + std::to_string(a) + "\n";
    // The same at half the step, linearly interpolated, comma-separated.
    fine += std::to_string(t) + "," + std::to_string(a) + "\n";
    fine += std::to_string(t + 0.005) + "," + std::to_string(0.5 * (a + next)) + "\n";
  }
  dir.write("a.txt", coarse);
  dir.write("b.csv", fine);
  const CommandRun r = testsupport::runGmtool(
      {"refine", "--records", "a.txt", "b.csv", "--units", "cm/s2", "--target", "ec8.csv", "--out", "out"},
      dir.path());
  ASSERT_LE(r.status, 1) << r.stderrText;
  // The band is one both records resolve: from 4 dt of the coarser.
  EXPECT_NE(r.stdoutText.find("periods from 0.04 to 4 s"), std::string::npos) << r.stdoutText;

  const struct {
    const char* name;
    size_t samples;
    double dt;
    char separator;
  } expected[] = {{"a.txt", 2000, 0.01, ' '}, {"b.csv", 4000, 0.005, ','}};
  const auto table = testsupport::csvNamedRows(dir.read("out/refine.csv").value_or(""));
  ASSERT_EQ(table.size(), 2u);
  for (size_t m = 0; m < 2; ++m) {
    const auto& e = expected[m];
    const recordfiles::RecordedMotion back = recordfiles::readRecordedMotion(
        dir.path() / "out" / e.name, {recordfiles::AccelerationUnit{"cm/s2", 1.0}, {}});
    EXPECT_EQ(back.form, recordfiles::RecordForm::timeColumns) << e.name;
    EXPECT_EQ(back.samples.size(), e.samples) << e.name;
    EXPECT_NEAR(back.dt, e.dt, 1e-12) << e.name;
    const std::string text = dir.read(std::string("out/") + e.name).value_or("");
    EXPECT_EQ(text.substr(0, 9), std::string("0.000000") + e.separator) << e.name;
    // The report measures the record as written.
    EXPECT_NEAR(std::stod(table[m].at("after_pga_cm_s2")),
                analysis::measureRecord(back.samples, back.dt, 981.0).pga,
                1e-3 * std::stod(table[m].at("after_pga_cm_s2")))
        << e.name;
  }
}

// Bad input: a clear error naming what is wrong, status 2, nothing written.
TEST(RefineRecords, BadInputIsRefusedAndNothingIsWritten) {
  ScratchDir dir;
  dir.write("ec8.csv", ec8Table());
  dir.write("ec8_5.csv", ec8Table("psa_g_d0.05"));
  dir.write("zeros.txt", std::string("0\n0\n0\n0\n"));
  dir.write("bad.csv", "period_s,sa\n0.1,1\n1,1\n");
  fs::create_directories(dir.path() / "other");
  dir.write("other/IELC180.AT2", testsupport::readSourceFile("tests/recordfiles/data/IELC180.AT2"));
  const std::string at2 = kElCentro.string();
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--records", at2, "--target", "ec8.csv", "--band", "0.05:6"}, "ec8.csv"},  // the table ends at 4 s
      {{"--records", at2, "--target", "ec8.csv", "--band", "0.02:2"}, "shorter than 4 dt"},
      {{"--records", at2, "--target", "ec8_5.csv", "--damping", "0.02"}, "ec8_5.csv"},
      {{"--records", at2, "--target", "bad.csv"}, "bad.csv"},
      {{"--records", at2, "--out", "out"}, "--target"},
      {{"--records", at2, "other/IELC180.AT2", "--target", "ec8.csv"}, "a second record named IELC180.AT2"},
      {{"--records", "zeros.txt", "--dt", "0.01", "--target", "ec8.csv"}, "zeros.txt"},
      {{"--records", "missing.at2", "--target", "ec8.csv"}, "missing.at2"},
      {{"--records", at2, "--units", "furlongs", "--target", "ec8.csv"}, "--units"},
      {{".", "--records", at2, "--target", "ec8.csv"}, "DIR and --records"},
      {{"--target", "ec8.csv"}, "go with --records"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"refine"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (std::find(args.begin(), args.end(), "--out") == args.end()) args.insert(args.end(), {"--out", "out"});
    const CommandRun r = testsupport::runGmtool(args, dir.path());
    const std::string label = c.says;
    EXPECT_EQ(r.status, 2) << label << ": " << r.stderrText;
    EXPECT_EQ(r.stderrText.rfind("gmtool refine: ", 0), 0u) << label << ": " << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << label << ": " << r.stderrText;
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << label;
  }
}

}  // namespace
