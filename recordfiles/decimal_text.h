// Decimal numbers as record and table files write them, Fortran's forms
// included: "0.01", ".0100", "-.1234E-02", "+1.5D+00".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace recordfiles {

// The finite number the whole token writes; nullopt for anything else (an
// empty token, trailing characters, "nan", "inf", or beyond a double's range).
std::optional<double> parseFiniteDecimal(std::string_view token);

// The power of ten of the token's last written digit: -2 for "0.01", 0 for
// "10", -8 for "1.234E-05". The token must be one parseFiniteDecimal reads.
int lastDigitPower(std::string_view token);

// Half a unit of that digit, for example 0.005 for "0.01": how far the value
// written may lie from the one that was rounded to it.
double halfUnitOfLastDigit(std::string_view token);

// Significant digits that write any double exactly.
constexpr int kRoundTripDigits = 17;

// value rounded to `digits` (1 to kRoundTripDigits) significant decimal digits.
double roundedToDigits(double value, int digits);

// A number as a message shows it: the shortest text that reads back as it.
std::string shownNumber(double value);

}  // namespace recordfiles
