#include "textio/field_parse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using textio::ParseStatus;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct RealCase {
  std::string field;
  int d;
  ParseStatus status;
  double value;  // compared bit for bit (sign of zero included); NaN by isnan
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << '"' << c.field << "\" d=" << c.d; }

class RealFieldTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealFieldTest, Converts) {
  const RealCase& c = GetParam();
  textio::RealResult result = textio::parseReal(c.field, c.d);
  ASSERT_EQ(result.status, c.status);
  if (c.status != ParseStatus::ok) return;
  if (std::isnan(c.value)) {
    EXPECT_TRUE(std::isnan(result.value)) << result.value;
  } else {
    EXPECT_EQ(std::bit_cast<uint64_t>(result.value), std::bit_cast<uint64_t>(c.value))
        << "got " << result.value << " signbit " << std::signbit(result.value);
  }
}

constexpr ParseStatus ok = ParseStatus::ok;
constexpr ParseStatus invalid = ParseStatus::invalid;
constexpr ParseStatus range = ParseStatus::outOfRange;

INSTANTIATE_TEST_SUITE_P(DeckFields, RealFieldTest,
                         ::testing::ValuesIn(std::vector<RealCase>{
                             // Implied decimals, blank-null, exponent forms.
                             {"     12345", 4, ok, 1.2345},
                             {" 1 2 3 4 5", 4, ok, 1.2345},
                             {"    1.5   ", 4, ok, 1.5},
                             {"          ", 4, ok, 0.0},
                             {"", 4, ok, 0.0},
                             {"    1.5E2 ", 4, ok, 150.0},
                             {"    1.5D2 ", 4, ok, 150.0},
                             {"    1.5q2 ", 4, ok, 150.0},
                             {"    1.5+2 ", 4, ok, 150.0},
                             {"   1.5 -2 ", 4, ok, 0.015},
                             {"    1.5E 2", 4, ok, 150.0},
                             {"      12E1", 4, ok, 0.012},
                             {"       300", 0, ok, 300.0},
                             {"      0.02", 0, ok, 0.02},
                             {"    1.5E  ", 4, ok, 1.5},
                             {"1.5e+00002", 4, ok, 150.0},
                             {"1E00000300", 0, ok, 1e300},
                             {"\t\v\f\r\n -2.5", 0, ok, -2.5},
                             {"-  2.5", 0, ok, -2.5},
                             // Zeros and their sign.
                             {"   -0.000 ", 4, ok, -0.0},
                             {"-0", 0, ok, -0.0},
                             {"-", 4, ok, 0.0},
                             {"-.", 4, ok, 0.0},
                             {".", 4, ok, 0.0},
                             {"+0.0", 4, ok, 0.0},
                             {"-0E99999", 0, ok, -0.0},
                             // A mantissa without digits is zero, whatever exponent follows; with
                             // no digit 0 the zero is never negative.
                             {"     D6702", 4, ok, 0.0},
                             {"      E5  ", 4, ok, 0.0},
                             {"     -.+5 ", 4, ok, 0.0},
                             {"      .E-1", 4, ok, 0.0},
                             {"  -E99999", 0, ok, 0.0},
                             {"--1", 0, ok, 0.0},
                             {"E", 0, ok, 0.0},
                             // Range: overflow fails, underflow is a signed zero, subnormals survive.
                             {"1E400", 0, range, 0.0},
                             {"1.7976931348623159E308", 0, range, 0.0},
                             {"1.7976931348623157E308", 0, ok, 1.7976931348623157e308},
                             {"1E10000", 0, range, 0.0},
                             {"-1E10000", 0, range, 0.0},
                             {"1E-10000", 0, range, 0.0},
                             {"1E-400", 0, ok, 0.0},
                             {"-1E-400", 0, ok, -0.0},
                             {"-2E-324", 0, ok, -0.0},
                             {"4.9E-324", 0, ok, 4.9e-324},
                             {"1E-310", 0, ok, 1e-310},
                             // Special words.
                             {"inf", 0, ok, kInf},
                             {" -Infinity ", 0, ok, -kInf},
                             {"+INF", 0, ok, kInf},
                             {"NaN", 0, ok, kNaN},
                             {"-nan  ", 0, ok, kNaN},
                             {"infinit", 0, invalid, 0.0},
                             {"inf x", 0, invalid, 0.0},
                             // Digits beyond the 27th significant one are cut before rounding: the cut
                             // value lies exactly halfway between two doubles and rounds to even, the
                             // full value lies above and would round up.
                             {"9007199254740993.0000000000001", 0, ok, 9007199254740992.0},
                             {"0000009007199254740993.0000000000001", 0, ok, 9007199254740992.0},
                             {"123456789012345678901234567890", 0, ok, 1.23456789012345678901234567e29},
                             {"90071992547409930000000000001", 13, ok, 9007199254740992.0},
                             // Invalid characters.
                             {"   1.2.3  ", 4, invalid, 0.0},
                             {"   1.5X   ", 4, invalid, 0.0},
                             {"1.5\t", 4, invalid, 0.0},
                             {" -\t1", 4, invalid, 0.0},
                             {"1 \t2", 4, invalid, 0.0},
                             {"1E2E3", 0, invalid, 0.0},
                             {"1.5+2+3", 0, invalid, 0.0},
                             {"1E2.0", 0, invalid, 0.0},
                             {"1+-2", 0, invalid, 0.0},
                             {"E5X", 0, invalid, 0.0},
                             {"-.E5.", 0, invalid, 0.0},
                             {"abc", 0, invalid, 0.0},
                             {std::string("1\0", 2), 0, invalid, 0.0},
                             {"\xff", 0, invalid, 0.0},
                         }));

struct IntCase {
  std::string field;
  ParseStatus status;
  int32_t value;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.field << '"'; }

class IntegerFieldTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerFieldTest, Converts) {
  const IntCase& c = GetParam();
  textio::IntResult result = textio::parseInteger(c.field);
  ASSERT_EQ(result.status, c.status);
  if (c.status == ParseStatus::ok) {
    EXPECT_EQ(result.value, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(DeckFields, IntegerFieldTest,
                         ::testing::ValuesIn(std::vector<IntCase>{
                             {"  -12", ok, -12},
                             {"1 2  ", ok, 12},
                             {"     ", ok, 0},
                             {"", ok, 0},
                             {"  -  ", ok, 0},
                             {"+ 5", ok, 5},
                             {"        12", ok, 12},
                             {"2147483647", ok, 2147483647},
                             {"-2147483648", ok, -2147483647 - 1},
                             {"2147483648", range, 0},
                             {"-2147483649", range, 0},
                             {"99999999999999999999999999", range, 0},
                             {"       12.", invalid, 0},
                             {"1\t", invalid, 0},
                             {"\t1", invalid, 0},
                             {"1E2", invalid, 0},
                             {"+-1", invalid, 0},
                             {"1-", invalid, 0},
                             {std::string("\0", 1), invalid, 0},
                         }));

}  // namespace
