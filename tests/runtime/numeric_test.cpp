#include "runtime/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runtime/math_checked.h"
#include "runtime/run_end.h"
#include "tests/support/in_process.h"

namespace {

using testsupport::runInProcess;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same double, telling -0.0 from +0.0 and matching NaN with NaN.
bool sameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(PowInt, SquareAndMultiplyInOrder) {
  struct Case {
    double x;
    int32_t n;
    double expected;
  };
  const std::vector<Case> cases = {
      {0.0, 0, 1.0},
      {kNaN, 0, 1.0},
      {2.0, -2, 0.25},
      {2.0, 10, 1024.0},
      {-2.0, 3, -8.0},
      {0.0, 3, 0.0},
      // Each product rounded to double, the reciprocal taken before the power.
      {10.0, -3, 0.0010000000000000002},
      {1.3, 3, 2.1970000000000005},
      {-1.7, 5, -14.198569999999997},
      {1.1, 8, 2.143588810000001},
      // The most negative exponent negates without overflow.
      {1.0, INT32_MIN, 1.0},
      {-1.0, INT32_MIN, 1.0},
      {2.0, INT32_MIN, 0.0},
      {0.5, INT32_MIN, kInf},
      {-1.0, INT32_MAX, -1.0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(sameDouble(runtime::powInt(c.x, c.n), c.expected)) << c.x << " ** " << c.n;
  }
}

TEST(PowInt, ZeroToNegativePowerIsMessage696) {
  for (int32_t n : {-1, -2, INT32_MIN}) {
    auto end = runInProcess([n] { runtime::powInt(0.0, n); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, testsupport::severeStatus(696));
    EXPECT_EQ(end.firstStderrLine(), "forrtl: severe (696): Real zero raised to negative power");
  }
}

TEST(Rounding, RoundHalfAway) {
  struct Case {
    double x, round;
  };
  const std::vector<Case> cases = {
      {-2.7, -3.0},
      {2.7, 3.0},
      {0.5, 1.0},
      {-0.5, -1.0},
      {2.5, 3.0},
      {-2.5, -3.0},
      {1.4999999999999998, 1.0},
      // x + 0.5 is rounded to double first: 0.99999999999999994 becomes 1.0.
      {0.49999999999999994, 1.0},
      {-0.49999999999999994, -1.0},
      // 2^52 + 1 plus 0.5 ties to the even 2^52 + 2.
      {4503599627370497.0, 4503599627370498.0},
      {0.0, 0.0},
      {-0.0, 0.0},  // a zero rounds to +0.0
      {1.0e300, 1.0e300},
      // An infinity rounds to itself and a NaN, which no case takes, is kept:
      // the integer conversion after the rounding sees them, not a 0.
      {kInf, kInf},
      {-kInf, -kInf},
      {kNaN, kNaN},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(sameDouble(runtime::roundHalfAway(c.x), c.round)) << "roundHalfAway " << c.x;
}

TEST(Rounding, ToInt32CutsTowardZeroOrGivesMinimum) {
  struct Case {
    double x;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {2.9, 2},
      {-2.9, -2},
      {-0.9, 0},
      {2147483647.9, 2147483647},
      {-2147483648.9, INT32_MIN},
      {-2147483647.5, -2147483647},
      {2147483648.0, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {1.0e300, INT32_MIN},
      {kInf, INT32_MIN},
      {-kInf, INT32_MIN},
      {kNaN, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(runtime::toInt32(c.x), c.expected) << c.x;
}

TEST(MathFunctions, ResultsWithoutError) {
  struct Case {
    const char* name;
    std::function<double()> call;
    double expected;
  };
  const std::vector<Case> cases = {
      {"sqrt(-0.0)", [] { return runtime::mathSqrt(-0.0); }, -0.0},
      {"sqrt(inf)", [] { return runtime::mathSqrt(kInf); }, kInf},
      {"sqrt(4)", [] { return runtime::mathSqrt(4.0); }, 2.0},
      {"log(inf)", [] { return runtime::mathLog(kInf); }, kInf},
      {"log10(1000)", [] { return runtime::mathLog10(1000.0); }, 3.0},
      {"exp(-1000) underflows", [] { return runtime::mathExp(-1000.0); }, 0.0},
      {"pow10(2)", [] { return runtime::pow10(2.0); }, 100.0},
      {"pow10(-400) underflows", [] { return runtime::pow10(-400.0); }, 0.0},
      {"(-8) ** 3", [] { return runtime::mathPow(-8.0, 3.0); }, -512.0},
  };
  for (const Case& c : cases) {
    double value = 0.0;
    auto end = runInProcess([&] { value = c.call(); });
    EXPECT_FALSE(end.ended) << c.name << ": " << end.stderrText;
    EXPECT_TRUE(sameDouble(value, c.expected)) << c.name << " gave " << value;
  }
}

TEST(MathFunctions, ErrorsEndTheRunWithStatus3) {
  struct Case {
    std::function<void()> call;
    const char* message;  // the two lines before the traceback
  };
  const std::vector<Case> cases = {
      {[] { runtime::mathSqrt(-1.0); }, "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n"},
      {[] { runtime::mathSqrt(kNaN); }, "\r\nrun-time error M6201: MATH\r\n- sqrt: DOMAIN error\r\n"},
      {[] { runtime::mathLog(0.0); }, "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n"},
      {[] { runtime::mathLog(-0.0); }, "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n"},
      {[] { runtime::mathLog(-1.0); }, "\r\nrun-time error M6201: MATH\r\n- log: DOMAIN error\r\n"},
      {[] { runtime::mathLog10(0.0); }, "\r\nrun-time error M6202: MATH\r\n- log10: SING error\r\n"},
      {[] { runtime::mathLog10(kNaN); }, "\r\nrun-time error M6201: MATH\r\n- log10: DOMAIN error\r\n"},
      {[] { runtime::mathExp(1000.0); }, "\r\nrun-time error M6203: MATH\r\n- exp: OVERFLOW error\r\n"},
      {[] { runtime::mathSin(kInf); }, "\r\nrun-time error M6201: MATH\r\n- sin: DOMAIN error\r\n"},
      {[] { runtime::mathCos(-kInf); }, "\r\nrun-time error M6201: MATH\r\n- cos: DOMAIN error\r\n"},
      {[] { runtime::mathCos(kNaN); }, "\r\nrun-time error M6201: MATH\r\n- cos: DOMAIN error\r\n"},
      {[] { runtime::mathPow(-8.0, 1.0 / 3.0); }, "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n"},
      {[] { runtime::mathPow(10.0, 400.0); }, "\r\nrun-time error M6203: MATH\r\n- **: OVERFLOW error\r\n"},
      {[] { runtime::pow10(309.0); }, "\r\nrun-time error M6203: MATH\r\n- **: OVERFLOW error\r\n"},
  };
  for (const Case& c : cases) {
    auto end = runInProcess(c.call);
    ASSERT_TRUE(end.ended) << c.message;
    EXPECT_EQ(end.status, 3) << c.message;
    EXPECT_EQ(end.stderrText.substr(0, std::string(c.message).size()), c.message);
  }
}

}  // namespace
