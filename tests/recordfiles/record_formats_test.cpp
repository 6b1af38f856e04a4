#include "recordfiles/record_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

recordfiles::ExportRecord sampleRecord(std::vector<double> values, double dt) {
  recordfiles::ExportRecord record;
  record.values = std::move(values);
  record.dt = dt;
  record.units = "g";
  record.source = "source line";
  record.description = "description line";
  return record;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fourth header line: readers take NPTS and DT from fixed words, and the
// step keeps every digit it needs to read back exactly.
TEST(At2Format, CountAndStepLine) {
  const struct {
    double dt;
    size_t samples;
    const char* line;
  } cases[] = {
      {0.01, 2001, "NPTS=  2001, DT= .01000 SEC"},
      {0.005, 7, "NPTS=     7, DT= .00500 SEC"},
      {0.000625, 1, "NPTS=     1, DT= .000625 SEC"},
      {2.0, 1234567, "NPTS=1234567, DT= 2.00000 SEC"},
  };
  for (const auto& c : cases) {
    recordfiles::ExportRecord record = sampleRecord(std::vector<double>(c.samples, 0.0), c.dt);
    record.source = "source\nline";  // a folder's name may hold a line end
    const std::string text = recordfiles::formatAt2(record);
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "source line");
    EXPECT_EQ(lines[1], "description line");
    EXPECT_EQ(lines[2], "ACCELERATION TIME HISTORY IN UNITS OF G");
    EXPECT_EQ(lines[3], c.line);
    EXPECT_EQ(lines.size(), 4 + (c.samples + 4) / 5);
  }
}

// Five fields of 15 a line, the last line short; extreme exponents still
// leave a blank between fields.
TEST(At2Format, FiveSeparatedValuesALine) {
  const std::string text =
      recordfiles::formatAt2(sampleRecord({1.0, -0.012345678, 0.0, -1.5e-300, 6.0, 7.25e10, -2.0}, 0.01));
  const std::vector<std::string> lines = linesOf(text);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "  1.0000000E+00 -1.2345678E-02  0.0000000E+00 -1.5000000E-300  6.0000000E+00");
  EXPECT_EQ(lines[5], "  7.2500000E+10 -2.0000000E+00");
}

// Eight significant digits: every value reads back within half a unit of the eighth.
TEST(SampleFormat, KeepsEightSignificantDigits) {
  for (double value : {123.45678912, -0.000987654321, 981.0, 1.0 / 3.0, -7.0e-12}) {
    const std::string text = recordfiles::formatSample(value);
    const double back = std::strtod(text.c_str(), nullptr);
    EXPECT_LE(std::fabs(back - value), 0.5e-7 * std::fabs(value) * 10.0 / 9.999999) << text;
  }
}

TEST(CsvFormat, TimeColumnAtTheStepsOwnDigits) {
  recordfiles::ExportRecord record = sampleRecord({0.5, -0.25, 0.125, 1.0}, 0.01);
  record.units = "m/s2";
  EXPECT_EQ(recordfiles::formatCsv(record),
            "time_s,acceleration_m_s2\n"
            "0.00,5.0000000E-01\n"
            "0.01,-2.5000000E-01\n"
            "0.02,1.2500000E-01\n"
            "0.03,1.0000000E+00\n");
  EXPECT_EQ(recordfiles::formatTxt(record), "5.0000000E-01\n-2.5000000E-01\n1.2500000E-01\n1.0000000E+00\n");
}

TEST(CompanionJson, SaysWhatTheValuesAre) {
  recordfiles::ExportRecord record = sampleRecord({1.0, 2.0, 3.0}, 0.02);
  record.description = std::string("title with a stray byte \xff");
  const nlohmann::json json = nlohmann::json::parse(recordfiles::formatCompanionJson(record, "at2"));
  EXPECT_EQ(json.at("dt").get<double>(), 0.02);
  EXPECT_EQ(json.at("units"), "g");
  EXPECT_EQ(json.at("samples"), 3);
  EXPECT_EQ(json.at("format"), "at2");
  EXPECT_EQ(json.at("source"), "source line");
}

}  // namespace
