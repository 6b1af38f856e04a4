#include "runtime/math_checked.h"

#include <cmath>

#include "runtime/run_end.h"

namespace runtime {
namespace {
constexpr MathError kDomain = MathError::domain;
constexpr MathError kSing = MathError::singularity;
constexpr MathError kOverflow = MathError::overflow;
}  // namespace

double mathSqrt(double x) {
  // sqrt(-0.0) is -0.0 without an error.
  if (std::isnan(x) || x < 0.0) reportMathError(kDomain, "sqrt");
  return std::sqrt(x);
}

double mathLog(double x) {
  if (std::isnan(x) || x < 0.0) reportMathError(kDomain, "log");
  if (x == 0.0) reportMathError(kSing, "log");
  return std::log(x);
}

double mathLog10(double x) {
  if (std::isnan(x) || x < 0.0) reportMathError(kDomain, "log10");
  if (x == 0.0) reportMathError(kSing, "log10");
  return std::log10(x);
}

double mathExp(double x) {
  // A NaN argument gives a NaN; only a result beyond the double range is an error.
  double r = std::exp(x);
  if (std::isinf(r) && !std::isnan(x)) reportMathError(kOverflow, "exp");
  return r;
}

double mathSin(double x) {
  if (!std::isfinite(x)) reportMathError(kDomain, "sin");
  return std::sin(x);
}

double mathCos(double x) {
  if (!std::isfinite(x)) reportMathError(kDomain, "cos");
  return std::cos(x);
}

double mathPow(double base, double exponent) {
  if (std::isnan(base) || std::isnan(exponent)) return std::pow(base, exponent);
  if (base < 0.0 && std::isfinite(exponent) && exponent != std::trunc(exponent))
    reportMathError(kDomain, "**");
  if (base == 0.0 && exponent < 0.0) reportMathError(kSing, "**");
  double r = std::pow(base, exponent);
  if (std::isinf(r) && std::isfinite(base) && std::isfinite(exponent)) reportMathError(kOverflow, "**");
  return r;
}

}  // namespace runtime
