#include "recordfiles/decimal_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace recordfiles {
namespace {

constexpr std::string_view kExponentLetters = "EeDd";

// The token as from_chars reads it: one optional leading plus dropped, E for
// Fortran's D; nullopt when a second sign follows the plus.
std::optional<std::string> normalised(std::string_view token) {
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) return std::nullopt;
  }
  std::string text(token);
  const size_t letter = text.find_first_of(kExponentLetters);
  if (letter != std::string::npos) text[letter] = 'E';
  return text;
}

}  // namespace

std::optional<double> parseFiniteDecimal(std::string_view token) {
  const std::optional<std::string> text = normalised(token);
  if (!text || text->empty()) return std::nullopt;
  double value = 0.0;
  const char* last = text->data() + text->size();
  const auto [end, error] = std::from_chars(text->data(), last, value);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

double roundedToDigits(double value, int digits) {
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
  double rounded = value;
  std::from_chars(buffer, written.ptr, rounded);
  return rounded;
}

std::string shownNumber(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

int lastDigitPower(std::string_view token) {
  const size_t letter = token.find_first_of(kExponentLetters);
  const std::string_view mantissa = token.substr(0, letter);
  int exponent = 0;
  if (letter != std::string_view::npos) {
    std::string_view digits = token.substr(letter + 1);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
  }
  const size_t point = mantissa.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return exponent - decimals;
}

double halfUnitOfLastDigit(std::string_view token) { return 0.5 * std::pow(10.0, lastDigitPower(token)); }

}  // namespace recordfiles
