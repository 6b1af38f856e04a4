#include "runtime/numeric.h"

#include <cmath>

#include "runtime/math_checked.h"
#include "runtime/run_end.h"

namespace runtime {

double powInt(double x, int32_t n) {
  if (n == 0) return 1.0;
  if (x == 0.0 && n < 0) reportFatal(Message::zeroToNegativePower);
  // Work on the magnitude of n in 64 bits so that -2147483648 negates cleanly.
  int64_t k = n;
  if (k < 0) {
    x = 1.0 / x;
    k = -k;
  }
  double r = 1.0;
  for (;;) {
    if (k % 2 != 0) r = r * x;
    k = k / 2;
    if (k == 0) break;
    x = x * x;
  }
  return r;
}

double roundHalfAway(double x) {
  if (x > 0.0) return std::trunc(x + 0.5);
  if (x < 0.0) return std::trunc(x - 0.5);
  if (x == 0.0) return 0.0;
  return x;  // NaN: no case applies, so it reaches the conversion after it unchanged
}

double pow10(double x) { return mathPow(10.0, x); }

int32_t toInt32(double x) {
  // NaN fails both comparisons; the range test is on the truncated value.
  double t = std::trunc(x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

}  // namespace runtime
