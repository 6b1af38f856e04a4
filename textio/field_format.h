// The characters of one output field, from the exact binary value of a double.
//
// Both forms append exactly w characters to out, so a record is built by
// appending its fields in column order.
#pragma once

#include <string>

namespace textio {

// Fw.d: fixed form, rounded to d decimals (ties to even), w asterisks on overflow.
void formatFixed(std::string& out, double x, int w, int d);
// Ew.d: 0.ddddddE+ee exponent form, three-digit exponents without the letter.
void formatExponent(std::string& out, double x, int w, int d);

}  // namespace textio
