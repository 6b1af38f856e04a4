// The faultwave program as a whole: standard input in, three result files out.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using testsupport::ProgramRun;
using testsupport::runProgram;
using testsupport::ScratchDir;

const char* const kFiles[] = {"RESU.DAT", "RESA.DAT", "RESTH.DAT"};

// Records of a result file; every record must end in CR LF.
std::vector<std::string> records(const std::string& bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "record without CR LF";
    if (end == std::string::npos) break;
    out.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Field k (0..3) of a (4(3X,E12.6)) record.
std::string field(const std::string& record, size_t k) { return record.substr(3 + 15 * k, 12); }

double value(const std::string& field) {
  const size_t first = field.find_first_not_of(' ');
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(field.data() + first, field.data() + field.size(), v);
  EXPECT_EQ(ec, std::errc()) << field;
  return v;
}

struct Outcome {
  ProgramRun run;
  std::vector<std::string> resu, resa, resth;
  std::string resuBytes, resaBytes, resthBytes;
};

Outcome runWith(const std::string& input) {
  ScratchDir dir;
  Outcome o;
  o.run = runProgram(FAULTWAVE_EXE, dir, input);
  o.resuBytes = dir.read("RESU.DAT").value_or("<missing>");
  o.resaBytes = dir.read("RESA.DAT").value_or("<missing>");
  o.resthBytes = dir.read("RESTH.DAT").value_or("<missing>");
  o.resu = records(o.resuBytes);
  o.resa = records(o.resaBytes);
  o.resth = records(o.resthBytes);
  return o;
}

const std::string kZeroFields = "   0.000000E+00   0.000000E+00   0.000000E+00";

TEST(FaultwaveRun, UnitPulseAtOneSecond) {
  const Outcome o = runWith(testsupport::readSourceFile("examples/faultwave/basic.txt"));
  ASSERT_EQ(o.run.status, 0) << o.run.stderrText;
  EXPECT_EQ(o.run.stderrText, "");
  ASSERT_EQ(o.resu.size(), 401u);
  ASSERT_EQ(o.resa.size(), 401u);
  ASSERT_EQ(o.resth.size(), 2000u);
  for (const auto& r : o.resu) ASSERT_EQ(r.size(), 60u);
  for (const auto& r : o.resa) ASSERT_EQ(r.size(), 12u);
  for (const auto& r : o.resth) ASSERT_EQ(r.size(), 60u);

  EXPECT_EQ(o.resu[1], "   0.500000E-02   0.246486E-01   0.616533E-04   0.102775E-06");
  EXPECT_EQ(o.resa[1], "0.246486E-01");
  // Time 0 and the (possibly negative) zeros of the first sample carry no sign.
  EXPECT_EQ(o.resu[0].substr(0, 45), "   0.000000E+00   0.000000E+00   0.000000E+00");
  for (size_t i = 0; i < o.resa.size(); ++i) ASSERT_EQ(o.resa[i], field(o.resu[i], 1)) << i;

  // Records 202..601 carry pulse samples 2..401; the rest hold zeros. The time
  // column runs on at (i - 1) dt throughout.
  for (size_t i = 1; i <= o.resth.size(); ++i) {
    const std::string& r = o.resth[i - 1];
    if (i <= o.resu.size()) {
      ASSERT_EQ(field(r, 0), field(o.resu[i - 1], 0)) << i;
    }
    const bool carriesPulse = i >= 202 && i <= 601;
    ASSERT_EQ(r.substr(15), carriesPulse ? o.resu[i - 200 - 1].substr(15) : kZeroFields) << i;
  }
  EXPECT_EQ(field(o.resth[1999], 0), "0.999500E+01");
}

// Input written in other ways that mean the same six values.
TEST(FaultwaveRun, EquivalentInputsGiveTheSameFiles) {
  const Outcome reference = runWith("1 1 2 0\n1 10\n");
  ASSERT_EQ(reference.run.status, 0);
  const std::vector<std::string> inputs = {
      "1\n1\n2\n0\n1 10\n",         // one value per line
      "1,1,2\n0\n1,10\n",           // commas, read running over a line end
      "1 1 2 /\n1 10\n",            // nu left at 0
      "1 1 2 0 99 99\n1 10\n",      // rest of the first read's line skipped
      "2*1 2 0\n1 10\n",            // repeat count
      "1 1 2 0\r\n1 10\r\n",        // CR LF line ends
      "1.0 1D0 .2E1 0\n1e0 10.\n",  // other number forms
  };
  for (const auto& input : inputs) {
    const Outcome o = runWith(input);
    EXPECT_EQ(o.run.status, 0) << input;
    EXPECT_TRUE(o.resuBytes == reference.resuBytes && o.resaBytes == reference.resaBytes &&
                o.resthBytes == reference.resthBytes)
        << input;
  }
}

struct EndCase {
  std::string name, input;
  int status;
  std::string stderrStart;
  size_t resu, resa, resth;  // records left in the files
};
// Named by its case, not dumped byte by byte.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class FaultwaveEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(FaultwaveEnd, LeavesDiagnosticStatusAndFiles) {
  const EndCase& c = GetParam();
  const Outcome o = runWith(c.input);
  EXPECT_EQ(o.run.status, c.status);
  EXPECT_EQ(o.run.stderrText.substr(0, c.stderrStart.size()), c.stderrStart) << o.run.stderrText;
  EXPECT_EQ(o.resu.size(), c.resu);
  EXPECT_EQ(o.resa.size(), c.resa);
  EXPECT_EQ(o.resth.size(), c.resth);
  if (c.resu == 0) {
    EXPECT_EQ(o.resuBytes, "");
  }
  if (c.resa == 0) {
    EXPECT_EQ(o.resaBytes, "");
  }
  if (c.resth == 0) {
    EXPECT_EQ(o.resthBytes, "");
  }
}

const std::string kEof = "forrtl: severe (24): end-of-file during read, unit -4, file CONIN$\r\n";
const std::string kBounds = "forrtl: severe (161): Program Exception - array bounds exceeded\r\n";

INSTANTIATE_TEST_SUITE_P(
    Failures, FaultwaveEnd,
    ::testing::Values(EndCase{"EmptyInput", "", 24, kEof, 0, 0, 0},
                      EndCase{"AllSixOnOneLine", "1 1 2 0 1 10\n", 24, kEof, 0, 0, 0},
                      EndCase{"MalformedToken", "1 1 x 0\n1 10\n", 59,
                              "forrtl: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\n",
                              0, 0, 0},
                      EndCase{"ZeroGamma", "1 1 0 0\n1 10\n", 3,
                              "\r\nrun-time error M6201: MATH\r\n- sin: DOMAIN error\r\n", 0, 0, 0},
                      EndCase{"PulseOf150s", "1 0.02 3 0\n0 10\n", 161, kBounds, 0, 0, 0},
                      EndCase{"HistoryBeyondCapacity", "1 1 2 0\n0 200\n", 161, kBounds, 401, 401, 0}),
    [](const auto& test) { return test.param.name; });

struct EmptyCase {
  std::string name, input;
  size_t npulse;  // pulse records in RESU.DAT and RESA.DAT
};
// Named by its case, not dumped byte by byte.
void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class FaultwaveEmpty : public ::testing::TestWithParam<EmptyCase> {};

// A history without samples still gets the record of an empty write: three
// blanks through (4(3X,E12.6)), an empty record through (E12.6). Earlier files
// of the same names are replaced, not appended to.
TEST_P(FaultwaveEmpty, WritesTheEmptyStatementRecord) {
  const EmptyCase& c = GetParam();
  ScratchDir dir;
  for (const char* name : kFiles) dir.write(name, std::string(50000, 'x') + "\r\n");
  const ProgramRun run = runProgram(FAULTWAVE_EXE, dir, c.input);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  EXPECT_EQ(run.stderrText, "");
  const std::string resu = dir.read("RESU.DAT").value_or("<missing>");
  const std::string resa = dir.read("RESA.DAT").value_or("<missing>");
  if (c.npulse == 0) {
    EXPECT_EQ(resu, "   \r\n");
    EXPECT_EQ(resa, "\r\n");
  } else {
    EXPECT_EQ(resu.size(), c.npulse * 62);
    EXPECT_EQ(resa.size(), c.npulse * 14);
  }
  EXPECT_EQ(dir.read("RESTH.DAT").value_or("<missing>"), "   \r\n");
}

INSTANTIATE_TEST_SUITE_P(Counts, FaultwaveEmpty,
                         ::testing::Values(EmptyCase{"NegativeDuration", "1 -1 2 0\n0 0.001\n", 0},
                                           EmptyCase{"HistoryBelowOneInterval", "1 1 2 0\n0 0.001\n", 401},
                                           EmptyCase{"HistoryBeyondInt32", "1 1 2 0\n0 1e12\n", 401}),
                         [](const auto& test) { return test.param.name; });

TEST(FaultwaveRun, NegativeDurationGivesAZeroHistory) {
  const Outcome o = runWith("1 -1 2 0\n0 1\n");
  ASSERT_EQ(o.run.status, 0);
  ASSERT_EQ(o.resth.size(), 200u);
  for (const auto& r : o.resth) ASSERT_EQ(r.substr(15), kZeroFields);
}

// Acceleration and velocity columns are the time derivatives of velocity and
// displacement: central differences of the written columns agree with them to
// within the sampling and six-digit rounding error.
TEST(FaultwaveRun, ColumnsAreDerivativesOfEachOther) {
  const Outcome o = runWith(testsupport::readSourceFile("examples/faultwave/near_fault.txt"));
  ASSERT_EQ(o.run.status, 0) << o.run.stderrText;
  ASSERT_EQ(o.resu.size(), 1001u);  // 2.5 periods of 2 s
  ASSERT_EQ(o.resth.size(), 4000u);
  std::vector<double> t, acc, vel, disp;
  for (const auto& r : o.resu) {
    t.push_back(value(field(r, 0)));
    acc.push_back(value(field(r, 1)));
    vel.push_back(value(field(r, 2)));
    disp.push_back(value(field(r, 3)));
  }
  auto peak = [](const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
  };
  const double peakAcc = peak(acc), peakVel = peak(vel);
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    const double h = 2.0 * 0.004999999888241291;
    ASSERT_NEAR((vel[i + 1] - vel[i - 1]) / h, acc[i], 1e-3 * peakAcc) << i;
    ASSERT_NEAR((disp[i + 1] - disp[i - 1]) / h, vel[i], 1e-3 * peakVel) << i;
  }
  // The pulse starts and ends at rest.
  EXPECT_EQ(vel.front(), 0.0);
  EXPECT_NEAR(vel.back(), 0.0, 1e-3);
}

}  // namespace
