#include "recordfiles/recorded_motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "recordfiles/file_bytes.h"
#include "recordfiles/input_error.h"

namespace {

using recordfiles::RecordedMotion;
using recordfiles::RecordForm;
using recordfiles::RecordHints;

const std::filesystem::path kElCentro =
    std::filesystem::path(TEST_SOURCE_DIR) / "recordfiles/data/IELC180.AT2";
constexpr double kG = 981.0;  // cm/s2 in the g of the deck

RecordHints inUnit(const char* unit, std::optional<double> dt = std::nullopt) {
  return {recordfiles::findAccelerationUnit(unit), dt};
}

RecordedMotion parse(const std::string& bytes, const char* name, const RecordHints& hints = {}) {
  return recordfiles::parseRecordedMotion(bytes, name, hints);
}

// Writes the record and reads it back: the samples come back identical, and
// writing them again gives the same bytes.
void expectRoundTrip(const RecordedMotion& record, const RecordHints& hints, const std::string& what) {
  const std::string written = recordfiles::formatRecordedMotion(record);
  const RecordedMotion back = recordfiles::parseRecordedMotion(written, record.name, hints);
  EXPECT_EQ(back.form, record.form) << what;
  EXPECT_EQ(back.dt, record.dt) << what;
  EXPECT_TRUE(back.samples == record.samples) << what;
  EXPECT_EQ(recordfiles::formatRecordedMotion(back), written) << what;
}

// The 1940 El Centro NS component as PEER distributes it: 4000 values in g at
// 0.01 s, the peak 0.3128806 g at 2.15 s.
TEST(At2Record, ReadsElCentro) {
  const RecordedMotion record = recordfiles::readRecordedMotion(kElCentro, {});
  EXPECT_EQ(record.name, "IELC180.AT2");
  EXPECT_EQ(record.form, RecordForm::at2);
  EXPECT_EQ(record.unit.name, "g");
  EXPECT_EQ(record.dt, 0.01);
  ASSERT_EQ(record.samples.size(), 4000u);
  EXPECT_EQ(record.samples.front(), -.6403182E-02 * kG);
  EXPECT_EQ(record.samples.back(), .9459335E-04 * kG);
  const auto peak = std::max_element(record.samples.begin(), record.samples.end(),
                                     [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  EXPECT_EQ(peak - record.samples.begin(), 215);
  EXPECT_EQ(std::fabs(*peak), 0.3128806 * kG);
  EXPECT_EQ(record.layout.valuesPerLine, 5u);
  // The unit and step the file states may also be given.
  EXPECT_TRUE(recordfiles::readRecordedMotion(kElCentro, inUnit("g", 0.01)).samples == record.samples);
}

// The same values one a line, as bench/data has them, read at the given step.
TEST(At2Record, AgreesWithTheSameValuesOneALine) {
  const RecordedMotion at2 = recordfiles::readRecordedMotion(kElCentro, {});
  const RecordedMotion column = recordfiles::readRecordedMotion(
      std::filesystem::path(PROJECT_SOURCE_DIR) / "bench/data/elcentro1940_ns_ielc180_g.txt",
      inUnit("g", 0.01));
  EXPECT_EQ(column.form, RecordForm::valueColumn);
  EXPECT_EQ(column.dt, at2.dt);
  EXPECT_TRUE(column.samples == at2.samples);
}

// Written back: the four header lines as they were, five values a line, the
// same samples when read again.
TEST(At2Record, WritesBackItsOwnHeader) {
  const std::string original = recordfiles::readFileBytes(kElCentro);
  const RecordedMotion record = recordfiles::parseRecordedMotion(original, kElCentro, {});
  const std::string written = recordfiles::formatRecordedMotion(record);
  size_t headerEnd = 0;
  for (int i = 0; i < 4; ++i) headerEnd = original.find('\n', headerEnd) + 1;
  EXPECT_EQ(written.substr(0, headerEnd), original.substr(0, headerEnd));
  EXPECT_EQ(written.substr(headerEnd, 76),
            " -6.4031820E-03 -6.0287150E-03  5.3041620E-04  7.7432600E-03  6.8903770E-03\n");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4 + 800);
  expectRoundTrip(record, {}, "El Centro");

  RecordedMotion longer = record;
  longer.samples.push_back(1.0);
  EXPECT_THROW(recordfiles::formatRecordedMotion(longer), std::invalid_argument);
}

// The count line as the databases' generations write it, values in Fortran's
// forms and any number a line, CR LF kept.
TEST(At2Record, ReadsTheFormsOfItsLines) {
  const std::string head = "SOURCE\nEVENT, STATION\nACCELERATION TIME HISTORY IN UNITS OF G\n";
  const struct {
    const char* what;
    std::string bytes;
    double dt;
    std::vector<double> g;
  } cases[] = {
      {"NGA-West2",
       head + "NPTS=     3, DT=   .0100 SEC\n  -.1234E-02   .5\n 1.0\n",
       0.01,
       {-.1234E-02, .5, 1.0}},
      {"no commas, lower case", head + "npts=3 dt=0.005\n1 2 3\n", 0.005, {1, 2, 3}},
      {"numbers first", head + "    3    .0200    NPTS, DT\n 1.5D-01\n+.25\n-2E0\n", 0.02, {0.15, 0.25, -2}},
      {"CR LF, tabs, blank lines",
       "S\r\nE\r\nUNITS OF G.\r\nNPTS= 2, DT= .005\r\n\t1.0\t2.0\r\n\r\n",
       0.005,
       {1, 2}},
      {"no units named", "S\nE\nACCELERATION\nNPTS=1, DT=.01\n0.5\n", 0.01, {0.5}},
  };
  for (const auto& c : cases) {
    const RecordedMotion record = parse(c.bytes, "motion.at2");
    EXPECT_EQ(record.dt, c.dt) << c.what;
    ASSERT_EQ(record.samples.size(), c.g.size()) << c.what;
    for (size_t i = 0; i < c.g.size(); ++i) EXPECT_EQ(record.samples[i], c.g[i] * kG) << c.what << " " << i;
    expectRoundTrip(record, {}, c.what);
  }
  // The form follows the fourth line too, whatever the file's name.
  EXPECT_EQ(parse(head + "NPTS= 1, DT= .01 SEC\n1\n", "motion.txt").form, RecordForm::at2);
  EXPECT_EQ(recordfiles::formatRecordedMotion(parse(cases[3].bytes, "m.at2")),
            "S\r\nE\r\nUNITS OF G.\r\nNPTS= 2, DT= .005\r\n  1.0000000E+00  2.0000000E+00\r\n");
}

struct BadCase {
  const char* what;
  std::string bytes;
  const char* message;  // part of the message, from the file's name
  RecordHints hints = {};
};

void expectRefused(const BadCase& c, const char* name) {
  try {
    parse(c.bytes, name, c.hints);
    ADD_FAILURE() << c.what << ": accepted";
  } catch (const recordfiles::InputError& error) {
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
  }
}

TEST(At2Record, RefusesWhatIsNotOneWholeRecord) {
  const std::string head = "S\nE\nACCELERATION TIME HISTORY IN UNITS OF G\n";
  const BadCase cases[] = {
      {"three lines", "S\nE\nNPTS= 1, DT= .01\n",
       "m.at2: an AT2 record starts with four header lines; the file has 3"},
      {"no count", head + "DT= .01 SEC\n1\n", "m.at2:4: expected the count and step"},
      {"count not whole", head + "NPTS= 2.5, DT= .01\n1 2\n", "m.at2:4: expected the count and step"},
      {"no values", head + "NPTS= 0, DT= .01\n", "m.at2:4: NPTS is 0"},
      {"zero step", head + "NPTS= 1, DT= 0.0\n1\n", "m.at2:4: DT must be a positive"},
      {"NaN step", head + "NPTS= 1, DT= nan\n1\n", "m.at2:4: expected the count and step"},
      {"values short of NPTS", head + "NPTS= 4, DT= .01\n1 2\n3\n\n",
       "m.at2:6: NPTS is 4 but the file holds 3 values"},
      {"values beyond NPTS", head + "NPTS= 3, DT= .01\n1 2\n3 4\n",
       "m.at2:6: NPTS is 3 but this line holds value 4"},
      {"nan", head + "NPTS= 3, DT= .01\n1 nan 3\n", "m.at2:5: \"nan\" is not a finite number"},
      {"infinity", head + "NPTS= 3, DT= .01\n1 2\n-Infinity\n",
       "m.at2:6: \"-Infinity\" is not a finite number"},
      {"overflow", head + "NPTS= 1, DT= .01\n1E999\n", "m.at2:5: \"1E999\" is not a finite number"},
      {"beyond any acceleration", head + "NPTS= 1, DT= .01\n1E308\n", "m.at2:5: 1E308 g is beyond"},
      {"text", head + "NPTS= 2, DT= .01\n1 2a\n", "m.at2:5: \"2a\" is not a finite number"},
      {"velocities", "S\nE\nVELOCITY TIME HISTORY IN UNITS OF CM/SEC\nNPTS= 1, DT= .01\n1\n",
       "m.at2:3: the values are in CM/SEC; an AT2 record's accelerations are in g"},
      {"other unit given", head + "NPTS= 1, DT= .01\n1\n",
       "m.at2: an AT2 record's values are in g, not cm/s2", inUnit("cm/s2")},
      {"another step given", head + "NPTS= 1, DT= .01\n1\n", "m.at2:4: DT is 0.01 s, not the 0.02 s given",
       inUnit("g", 0.02)},
      {"zeros", head + "NPTS= 3, DT= .01\n0 -0.0 .0E+00\n", "m.at2: every sample is zero"},
  };
  for (const BadCase& c : cases) expectRefused(c, "m.at2");
}

TEST(ColumnRecord, ReadsTimeAndAccelerationOrValuesAlone) {
  const struct {
    const char* what;
    std::string bytes;
    RecordHints hints;
    RecordForm form;
    double dt;
    std::vector<double> cmS2;
  } cases[] = {
      {"exported CSV",
       "time_s,acceleration_g\n0.00,1.0\n0.01,-0.5\n0.02,2E-1\n",
       {},
       RecordForm::timeColumns,
       0.01,
       {kG, -0.5 * kG, 0.2 * kG}},
      {"blanks, unit given",
       "  0.000   1.5\n  0.005  -2\n  0.010   0\n",
       inUnit("m/s2"),
       RecordForm::timeColumns,
       0.005,
       {150, -200, 0}},
      {"CR LF, byte order mark, quoted header",
       "\xEF\xBB\xBF\"t\",\"acc_cm_s2\"\r\n1.00,1\r\n1.02,2\r\n",
       {},
       RecordForm::timeColumns,
       0.02,
       {1, 2}},
      {"exponent times",
       "0.0E+00 1\n1.0E-02 2\n2.0E-02 3\n",
       inUnit("cm/s2"),
       RecordForm::timeColumns,
       0.01,
       {1, 2, 3}},
      {"times to five decimals of a step of 1/300 s",
       "0 1\n0.00333 2\n0.00667 3\n0.01000 4\n",
       inUnit("cm/s2"),
       RecordForm::timeColumns,
       0.003333,
       {1, 2, 3, 4}},
      {"agrees with the step given",
       "0.00,1\n0.01,2\n",
       inUnit("g", 0.01),
       RecordForm::timeColumns,
       0.01,
       {kG, 2 * kG}},
      {"one value a line",
       "# El Centro\n-.6403182E-02\n.5\n",
       inUnit("g", 0.01),
       RecordForm::valueColumn,
       0.01,
       {-.6403182E-02 * kG, 0.5 * kG}},
      {"one value, a header naming the unit",
       "acceleration_cm_s2\n3\n",
       {std::nullopt, 0.02},
       RecordForm::valueColumn,
       0.02,
       {3}},
  };
  for (const auto& c : cases) {
    const RecordedMotion record = parse(c.bytes, "m.csv", c.hints);
    EXPECT_EQ(record.form, c.form) << c.what;
    EXPECT_EQ(record.dt, c.dt) << c.what;
    EXPECT_TRUE(record.samples == c.cmS2) << c.what;
    expectRoundTrip(record, c.hints, c.what);
  }
}

// The header, the separator, the line end and the time's decimals stay; the
// values are written in the file's unit.
TEST(ColumnRecord, WritesBackItsOwnLayout) {
  const struct {
    std::string bytes;
    RecordHints hints;
    std::string written;
  } cases[] = {
      {"time_s, acceleration_g\r\n0.000, 0.5\r\n0.005, -0.25\r\n",
       {},
       "time_s, acceleration_g\r\n0.000, 5.0000000E-01\r\n0.005, -2.5000000E-01\r\n"},
      {"1.5\t2\n1.6\t-3\n", inUnit("cm/s2"), "1.5\t2.0000000E+00\n1.6\t-3.0000000E+00\n"},
      // A byte order mark stays, so that a header line starting with another stays a header.
      {"\xEF\xBB\xBF\xEF\xBB\xBF-1\n2\n", inUnit("g", 0.01), "\xEF\xBB\xBF\xEF\xBB\xBF-1\n2.0000000E+00\n"},
      {"10 1\n10.0125 2\n", inUnit("cm/s2"), "10.0000 1.0000000E+00\n10.0125 2.0000000E+00\n"},
      {"header\n1\n2\n", inUnit("m/s2", 0.01), "header\n1.0000000E+00\n2.0000000E+00\n"},
      // Times as finely as the finest of them, so that reading them again finds the same step.
      {"0 1\n0.660101000 4\n", inUnit("cm/s2"), "0.000000000 1.0000000E+00\n0.660101000 4.0000000E+00\n"},
      {"0 1\n1.5E-3 2\n", inUnit("cm/s2"), "0.0000 1.0000000E+00\n0.0015 2.0000000E+00\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(recordfiles::formatRecordedMotion(parse(c.bytes, "m.txt", c.hints)), c.written) << c.bytes;
}

TEST(ColumnRecord, RefusesWhatIsNotOneRecordAtAConstantStep) {
  const RecordHints cm = inUnit("cm/s2");
  const BadCase cases[] = {
      {"a missing sample", "0.00 1\n0.01 2\n0.02 3\n0.04 4\n0.05 5\n",
       "m.txt:3: time 0.02 s is off the constant step of 0.0125 s that the first and last times give "
       "(expected 0.025 s)",
       cm},
      {"a changing step", "0 1\n0.01 2\n0.03 3\n0.05 4\n", "m.txt:2: time 0.01 s is off", cm},
      {"a drift beyond the text's rounding", "0.000000 1\n0.010000 2\n0.020001 3\n0.030000 4\n",
       "m.txt:3: time 0.020001 s is off", cm},
      {"standing still", "0.01 1\n0.01 2\n", "m.txt:2: the time column does not advance", cm},
      {"going back", "0.02 1\n0.01 2\n0.00 3\n", "m.txt:3: the time column does not advance", cm},
      {"a step lost in the times' rounding", "1e300 1\n1.000000000000001e300 2\n",
       "m.txt:2: the time step of 8.922101450866698e+284 s is below a billionth of the times", cm},
      {"disagrees with the step given", "0 1\n0.01 2\n",
       "m.txt: the time column's step is 0.01 s, not the 0.02 s given", inUnit("cm/s2", 0.02)},
      {"one sample with a time", "0 1\n", "m.txt: one sample; a time step needs at least two", cm},
      {"no step for values alone", "1\n2\n", "m.txt: one value a line and no time column", cm},
      {"a step that is no step", "1\n2\n", "m.txt: the time step given, -0.01 s, is not a positive",
       inUnit("g", -0.01)},
      {"three columns", "0 1 2\n", "m.txt:1: expected time and acceleration, or acceleration alone; found 3",
       cm},
      {"a short line", "t,a\n0,1\n0.01,2\n0.02\n", "m.txt:4: expected 2 fields like line 2, found 1", cm},
      {"an empty field", "0,1\n0.01,\n", "m.txt:2: \"\" is not a finite number", cm},
      {"an empty field first", "2,\n", "m.txt:1: \"\" is not a finite number", cm},
      {"NaN value", "0 1\n0.01 NaN\n", "m.txt:2: \"NaN\" is not a finite number", cm},
      {"infinite time", "0 1\ninf 2\n", "m.txt:2: time \"inf\" is not a finite number", cm},
      {"NaN first", "nan\n1\n", "m.txt:1: \"nan\" is not a finite number", inUnit("g", 0.01)},
      {"a word among the values", "0 1\n0.01 2\nend 3\n", "m.txt:3: time \"end\" is not a finite number", cm},
      {"no unit", "0 1\n0.01 2\n", "m.txt: the file does not say the unit of its values"},
      {"header and hint disagree", "time_s,acceleration_g\n0,1\n0.01,2\n",
       "m.txt:1: the header says the values are in g, not cm/s2", cm},
      {"only a header", "time_s,acceleration_g\n", "m.txt: no line of values", cm},
      {"empty", "", "m.txt: no line of values", cm},
      {"zeros", "0 0\n0.01 0\n", "m.txt: every sample is zero", cm},
  };
  for (const BadCase& c : cases) expectRefused(c, "m.txt");
}

// No limit on the length but memory: 100 000 samples in every form, written
// and read back unchanged.
TEST(RecordedMotion, ReadsAndWritesAHundredThousandSamples) {
  constexpr size_t n = 100000;
  std::string at2 = "S\nE\nUNITS OF G\nNPTS=100000, DT= .00500 SEC\n", csv = "time_s,acceleration_g\n",
              column;
  for (size_t i = 0; i < n; ++i) {
    const std::string g = std::to_string(static_cast<double>(i % 1000) * 1e-4 - 0.05);
    at2 += g + (i % 7 == 6 ? "\n" : " ");
    csv += std::to_string(static_cast<double>(i) * 0.005).substr(0, 10) + "," + g + "\n";
    column += g + "\n";
  }
  const RecordHints step{std::nullopt, 0.005};
  const RecordedMotion fromAt2 = parse(at2, "big.AT2");
  const RecordedMotion fromCsv = parse(csv, "big.csv");
  const RecordedMotion fromColumn = parse(column, "big.txt", inUnit("g", 0.005));
  for (const RecordedMotion* record : {&fromAt2, &fromCsv, &fromColumn}) {
    EXPECT_EQ(record->samples.size(), n) << record->name;
    EXPECT_EQ(record->dt, 0.005) << record->name;
    EXPECT_TRUE(record->samples == fromAt2.samples) << record->name;
  }
  expectRoundTrip(fromAt2, {}, "AT2");
  expectRoundTrip(fromCsv, {}, "CSV");
  expectRoundTrip(fromColumn, inUnit("g", 0.005), "one column");
  (void)step;
}

}  // namespace
