#include "problem/field_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "textio/field_parse.h"

namespace problem {
namespace {

constexpr int kBufferSize = 64;  // far above any double in fixed form with <= 16 decimals

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A decimal point before the exponent, or at the end when there is none.
std::string withPoint(std::string text) {
  if (text.find('.') != std::string::npos) return text;
  const size_t exponent = std::min(text.find_first_of("eE"), text.size());
  return text.substr(0, exponent) + "." + text.substr(exponent);
}

// Zeros after the point only; a text without a point is a whole number.
std::string dropTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  const size_t last = text.find_last_not_of('0');
  text.erase(last + 1);
  return text;
}

}  // namespace

double readBack(std::string_view text, RealField field) {
  const textio::RealResult read = textio::parseReal(text, field.decimals);
  if (read.status != textio::ParseStatus::ok) throw std::logic_error("deck field text does not read back");
  return read.value;
}

std::optional<std::string> exactText(double value, RealField field) {
  char buffer[kBufferSize];
  // Shortest digits that convert back to the same double (std::to_chars
  // without a precision); the point added cannot change the digits' value.
  const auto shortest = std::to_chars(buffer, buffer + kBufferSize, value);
  std::string text = withPoint(std::string(buffer, shortest.ptr));
  if (!sameDouble(readBack(text, field), value)) {
    const auto full = std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::scientific, 16);
    text = std::string(buffer, full.ptr);
  }
  if (static_cast<int>(text.size()) > field.width) return std::nullopt;
  return text;
}

std::optional<std::string> roundedText(double value, RealField field) {
  char buffer[kBufferSize];
  const int room = field.width - 1;
  for (int decimals = room; decimals >= 0; --decimals) {
    const auto end = std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::fixed, decimals);
    std::string text = withPoint(dropTrailingZeros(std::string(buffer, end.ptr)));
    if (static_cast<int>(text.size()) <= room) return text;
  }
  return std::nullopt;
}

std::string justified(std::string_view text, int width) {
  std::string field(static_cast<size_t>(width) - std::min(text.size(), static_cast<size_t>(width)), ' ');
  field += text;
  return field;
}

}  // namespace problem

namespace problem {

std::string shown(double value) {
  char buffer[kBufferSize];
  const auto end = std::to_chars(buffer, buffer + kBufferSize, value);
  return std::string(buffer, end.ptr);
}

std::string shownRounded(double value) {
  constexpr int kDerivedDigits = 10;
  char buffer[kBufferSize];
  const auto end =
      std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::general, kDerivedDigits);
  return std::string(buffer, end.ptr);
}

}  // namespace problem
