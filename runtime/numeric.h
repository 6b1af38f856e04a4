// Numeric helpers whose behaviour differs from an ordinary math library.
#pragma once

#include <cstdint>

namespace runtime {

// x raised to an integer power by square and multiply; 0 ** negative is Message::zeroToNegativePower.
double powInt(double x, int32_t n);
// Halves away from zero: the sum x +- 0.5 is rounded to double before truncation.
// A zero gives +0.0; infinities and NaN come back as they are.
double roundHalfAway(double x);
// 10 raised to the real power x (an overflow is MathError::overflow).
double pow10(double x);
// Cut toward zero; NaN or a value outside the 32-bit range gives -2147483648.
int32_t toInt32(double x);

}  // namespace runtime
