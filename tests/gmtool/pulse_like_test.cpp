// gmtool pulse-like: faultwave's own pulse, to the digits faultwave prints,
// superposed on records written back in their own form; bad input refused
// before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>

#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;

// 12 s of a two-tone background at faultwave's own step, 0.005 s, in cm/s2.
std::string backgroundCsv() {
  std::string csv = "time_s,acceleration_cm_s2\n";
  for (int i = 0; i <= 2400; ++i) {
    const double t = 0.005 * i;
    const double a =
        40.0 * std::sin(2.0 * std::numbers::pi * 3.0 * t) + 25.0 * std::cos(2.0 * std::numbers::pi * 7.3 * t);
    std::ostringstream line;
    line.precision(9);
    line << t << ',' << a << '\n';
    csv += line.str();
  }
  return csv;
}

// Half a unit in the sixth significant digit of v, the most that a value
// printed as E12.6 can differ from the value itself (a little more, for the
// rounding of the decimal read back).
double printedHalfUnit(double v) {
  if (v == 0.0) return 0.0;
  return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5.0) * (1.0 + 1e-6);
}

std::vector<std::vector<double>> rows(const std::string& text, char separator, size_t skip) {
  std::vector<std::vector<double>> out;
  std::istringstream lines(text);
  std::string line;
  for (size_t i = 0; i < skip; ++i) std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::replace(line.begin(), line.end(), separator, ' ');
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    out.push_back(row);
  }
  return out;
}

// The pulse alone is faultwave's RESU.DAT for the same parameters: time,
// acceleration, velocity and displacement agree within the six digits it
// prints, and the shift of faultwave's step (0.005 in single precision, at
// most 7e-8 s over the pulse) allowed for: 1e-6 of the column's peak, some
// 2 pi fp (1 + 1 / gamma) times that shift. One step late would be 2.5 %.
TEST(PulseLike, ThePulseIsFaultwavesToThePrintedDigits) {
  ScratchDir dir;
  ASSERT_EQ(testsupport::runProgram(FAULTWAVE_EXE, dir, "50 0.8 2.5 30\n0 10\n").status, 0);
  dir.write("background.csv", backgroundCsv());
  const auto result =
      testsupport::runGmtool({"pulse-like", "--records", "background.csv", "--amplitude", "50", "--frequency",
                              "0.8", "--gamma", "2.5", "--phase", "30", "--arrival", "0", "--out", "out"},
                             dir.path());
  ASSERT_EQ(result.status, 0) << result.stderrText;
  const auto resu = rows(*dir.read("RESU.DAT"), ' ', 0);
  const auto pulse = rows(*dir.read("out/pulse.csv"), ',', 1);
  ASSERT_EQ(resu.size(), 626u);  // 3.125 s of pulse
  ASSERT_EQ(pulse.size(), 2401u);
  std::array<double, 4> peak{};
  for (const auto& row : resu)
    for (size_t c = 0; c < 4; ++c) peak[c] = std::max(peak[c], std::fabs(row[c]));
  for (size_t i = 0; i + 1 < resu.size(); ++i) {
    for (size_t c = 0; c < 4; ++c)
      ASSERT_NEAR(pulse[i][c], resu[i][c], printedHalfUnit(resu[i][c]) + 1e-6 * peak[c])
          << "row " << i << " column " << c;
  }
  for (size_t i = resu.size(); i < pulse.size(); ++i) ASSERT_EQ(pulse[i][2], 0.0) << "row " << i;
  // The record comes back in its own form, header and step kept.
  const std::string written = *dir.read("out/background.csv");
  EXPECT_EQ(written.substr(0, written.find('\n')), "time_s,acceleration_cm_s2");
  EXPECT_EQ(rows(written, ',', 1).size(), 2401u);
  const auto table = rows(*dir.read("out/pulse-like.csv"), ',', 1);
  EXPECT_EQ(table.size(), 1u);
}

// A run folder's motions: the table reports each as pulse-like, with the
// pulse's period and a PGV above the background's.
TEST(PulseLike, RunFolderMotionsBecomePulseLike) {
  ScratchDir dir;
  dir.write("DATA", testsupport::readSourceFile("examples/groundsim/design-spectrum/DATA"));
  ASSERT_EQ(testsupport::runProgram(GROUNDSIM_EXE, dir).status, 0);
  const auto result =
      testsupport::runGmtool({"pulse-like", ".", "--amplitude", "80", "--frequency", "0.5", "--gamma", "2.5",
                              "--phase", "90", "--arrival", "3", "--out", "out"},
                             dir.path());
  ASSERT_EQ(result.status, 0) << result.stderrText;
  EXPECT_EQ(dir.read("out/DATA"), dir.read("DATA"));
  EXPECT_EQ(dir.read("out/ACCRES")->size(), dir.read("ACCRES")->size());
  const std::string table = *dir.read("out/pulse-like.csv");
  EXPECT_EQ(table.substr(0, table.find('\n')),
            "record,pulse_pgv,pulse_period_s,indicator,background_pgv,result_pgv");
  std::istringstream lines(table.substr(table.find('\n') + 1));
  size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    std::vector<double> v;
    std::istringstream fields(line.substr(line.find(',') + 1));
    for (std::string field; std::getline(fields, field, ',');) v.push_back(std::stod(field));
    ASSERT_EQ(v.size(), 5u) << line;
    EXPECT_NEAR(v[1], 2.0, 0.1) << line;
    EXPECT_GT(v[2], 0.85) << line;
    EXPECT_GT(v[4], v[3]) << line;
  }
  EXPECT_EQ(count, 2u);
}

TEST(PulseLike, BadInputWritesNothing) {
  ScratchDir dir;
  dir.write("background.csv", backgroundCsv());
  const std::vector<std::string> base = {"pulse-like", "--records", "background.csv", "--out", "out"};
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--amplitude", "50", "--frequency", "0.8", "--gamma", "2.5", "--phase", "0", "--arrival", "10"},
       "past"},
      {{"--amplitude", "50", "--frequency", "60", "--gamma", "2.5", "--phase", "0", "--arrival", "1"},
       "period"},
      {{"--amplitude", "50", "--frequency", "0.05", "--gamma", "2.5", "--phase", "0", "--arrival", "0"},
       "period"},
      {{"--amplitude", "50", "--frequency", "0.8", "--gamma", "1", "--phase", "0", "--arrival", "1"},
       "--gamma"},
      {{"--amplitude", "0", "--frequency", "0.8", "--gamma", "2", "--phase", "0", "--arrival", "1"},
       "--amplitude"},
      {{"--amplitude", "50", "--frequency", "0.8", "--gamma", "2", "--phase", "0", "--arrival", "-1"},
       "--arrival"},
      {{"--amplitude", "50", "--gamma", "2", "--phase", "0", "--arrival", "1"}, "--magnitude"},
      {{"--amplitude", "50", "--frequency", "0.8", "--magnitude", "7", "--gamma", "2", "--phase", "0",
        "--arrival", "1"},
       "excludes"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = testsupport::runGmtool(args, dir.path());
    EXPECT_EQ(result.status, 2) << c.says;
    EXPECT_EQ(result.stderrText.rfind("gmtool pulse-like: ", 0), 0u) << result.stderrText;
    EXPECT_NE(result.stderrText.find(c.says), std::string::npos) << result.stderrText;
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << c.says;
  }
  // Any record within OUT, not only the first, keeps OUT as it is.
  fs::create_directories(dir.path() / "out");
  dir.write("out/second.csv", backgroundCsv());
  const auto result = testsupport::runGmtool(
      {"pulse-like", "--records", "background.csv", "out/second.csv", "--out", "out", "--amplitude", "50",
       "--frequency", "0.8", "--gamma", "2", "--phase", "0", "--arrival", "1"},
      dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.stderrText.find("may not contain out/second.csv"), std::string::npos) << result.stderrText;
  EXPECT_TRUE(dir.read("out/second.csv") == backgroundCsv());
}

}  // namespace
