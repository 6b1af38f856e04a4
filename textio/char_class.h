// Character classes shared by the fixed-column and the free-form readers.
#pragma once

namespace textio {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isSign(char c) { return c == '+' || c == '-'; }
// E, D and Q (either case) introduce an exponent: single, double and quadruple precision.
constexpr bool isExponentLetter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}

}  // namespace textio
