#include "textio/field_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct FieldCase {
  char form;  // 'F' or 'E'
  int w, d;
  double value;
  const char* field;
};

std::string format(const FieldCase& c) {
  std::string out = "#";  // fields append: what was there stays
  if (c.form == 'F')
    textio::formatFixed(out, c.value, c.w, c.d);
  else
    textio::formatExponent(out, c.value, c.w, c.d);
  EXPECT_EQ(out.substr(0, 1), "#");
  return out.substr(1);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FieldFormat, FixedAndExponentFields) {
  const std::vector<FieldCase> cases = {
      // Fixed form: sign, leading zero, rounding from the exact binary value.
      {'F', 15, 4, 0.5, "         0.5000"},
      {'F', 15, 4, -0.5, "        -0.5000"},
      {'F', 15, 4, 123.45678, "       123.4568"},
      {'F', 15, 4, -0.00004, "         0.0000"},
      {'F', 15, 4, -0.00007, "        -0.0001"},
      {'F', 15, 4, -0.0, "         0.0000"},
      {'F', 15, 4, 0.0, "         0.0000"},
      {'F', 15, 4, -1e-300, "         0.0000"},
      // Exact binary half-way values: the even digit is kept.
      {'F', 15, 4, 0.03125, "         0.0312"},
      {'F', 15, 4, 0.09375, "         0.0938"},
      {'F', 15, 4, -0.03125, "        -0.0312"},
      // Decimal halves that are not binary ones round by the exact value.
      {'F', 15, 4, 1.00015, "         1.0002"},
      {'F', 15, 4, 2.00025, "         2.0002"},
      {'F', 8, 1, 0.25, "     0.2"},
      {'F', 8, 1, 0.75, "     0.8"},
      {'F', 8, 0, 2.5, "      2."},
      {'F', 8, 0, 3.5, "      4."},
      {'F', 8, 0, 0.4, "      0."},
      {'F', 15, 4, 9999999999.9999, "9999999999.9999"},
      {'F', 15, 4, 1.0e10, "***************"},
      {'F', 15, 4, 9999999999.99996, "***************"},
      {'F', 15, 4, -999999999.9999, "-999999999.9999"},
      {'F', 15, 4, -9999999999.9999, "***************"},
      // The optional 0: written only when a column is left; the sign wins.
      {'F', 6, 4, 0.5, "0.5000"},
      {'F', 5, 4, 0.5, ".5000"},
      {'F', 6, 4, -0.5, "-.5000"},
      {'F', 5, 4, -0.5, "*****"},
      {'F', 5, 4, -0.00004, ".0000"},
      {'F', 4, 4, 0.5, "****"},
      // Exponent form.
      {'E', 12, 6, 1.0, "0.100000E+01"},
      {'E', 12, 6, -1.0, "-.100000E+01"},
      {'E', 12, 6, 1.234567, "0.123457E+01"},
      {'E', 12, 6, -1.234567, "-.123457E+01"},
      {'E', 12, 6, 0.0, "0.000000E+00"},
      {'E', 12, 6, -0.0, "0.000000E+00"},
      {'E', 12, 6, 1.0e-120, "0.100000-119"},
      {'E', 12, 6, -2.5e150, "-.250000+151"},
      {'E', 12, 6, 0.9999996, "0.100000E+01"},
      {'E', 12, 6, 0.9999994, "0.999999E+00"},
      {'E', 12, 6, 9.9999996e99, "0.100000+101"},
      {'E', 12, 6, 1.0e99, "0.100000+100"},
      {'E', 12, 6, 1.0e98, "0.100000E+99"},
      {'E', 12, 6, 1.0e-99, "0.100000E-98"},
      {'E', 12, 6, 1.0e-100, "0.100000E-99"},
      {'E', 12, 6, 1.0e-101, "0.100000-100"},
      {'E', 12, 6, 0.0123456785, "0.123457E-01"},
      {'E', 12, 6, 0.1, "0.100000E+00"},
      {'E', 12, 6, 1.5, "0.150000E+01"},
      {'E', 12, 6, 0.1234565, "0.123456E+00"},
      {'E', 12, 6, 1.2345675, "0.123457E+01"},
      {'E', 12, 6, 3.90625e-3, "0.390625E-02"},
      {'E', 11, 5, 3.90625e-3, "0.39062E-02"},  // exact half-way, even digit kept
      {'E', 11, 5, 3.90635e-3, "0.39064E-02"},
      {'E', 14, 6, 1.0, "  0.100000E+01"},
      {'E', 11, 6, 1.0, ".100000E+01"},
      {'E', 11, 6, -1.0, "***********"},
      {'E', 12, 6, 4.9406564584124654e-324, "0.494066-323"},
      {'E', 12, 6, 1.7976931348623157e308, "0.179769+309"},
      // Infinities and NaN: a blank, the sign, the word, left-justified.
      {'E', 12, 6, kInf, " Infinity   "},
      {'E', 12, 6, -kInf, " -Infinity  "},
      {'E', 12, 6, kNaN, " NaN        "},
      {'E', 12, 6, -kNaN, " NaN        "},
      {'F', 15, 4, -kInf, " -Infinity     "},
      {'F', 9, 4, kInf, " Infinity"},
      {'F', 8, 4, kInf, "********"},
      {'F', 3, 1, kNaN, "***"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(format(c), c.field) << c.form << c.w << '.' << c.d << " of " << c.value;
  }
}

}  // namespace
