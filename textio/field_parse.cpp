#include "textio/field_parse.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "textio/char_class.h"

namespace textio {
namespace {

// Mantissa digits beyond this many significant ones are dropped, not rounded.
constexpr int kSignificantDigits = 27;
// An exponent with more digits than this (after its leading zeros) is out of range.
constexpr int kExponentDigits = 4;
// Decimal orders beyond which a value certainly overflows or underflows a double;
// between them the conversion itself decides.
constexpr int64_t kOverflowOrder = 309;
constexpr int64_t kUnderflowOrder = -326;

bool isLeadingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool onlyBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Whether text starts with word (lower case) in any letter case.
bool startsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower(text[i]) != word[i]) return false;
  return true;
}

// Inf, Infinity or NaN followed by blanks only; false when text is no such word.
bool readSpecialWord(std::string_view text, bool negative, double& value) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (std::string_view word : {"infinity", "inf"}) {
    if (startsWithWord(text, word) && onlyBlanks(text.substr(word.size()))) {
      value = negative ? -kInf : kInf;
      return true;
    }
  }
  if (startsWithWord(text, "nan") && onlyBlanks(text.substr(3))) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

// The mantissa as its first significant digits and a decimal scale:
// value = digits x 10^(scale + exponent).
struct Mantissa {
  char digits[kSignificantDigits];
  int count = 0;         // significant digits kept
  bool anyZero = false;  // a digit 0 was seen (for the sign of a zero)
  bool hasPoint = false;
  int64_t afterPoint = 0;  // digits after the point, kept or not
  int64_t dropped = 0;     // significant digits dropped beyond the limit
};

void addDigit(Mantissa& m, char c) {
  if (m.hasPoint) ++m.afterPoint;
  if (c == '0') m.anyZero = true;
  if (m.count == 0 && c == '0') return;  // a leading zero carries no value
  if (m.count < kSignificantDigits) {
    m.digits[m.count++] = c;
  } else {
    ++m.dropped;
  }
}

// Exponent digits after the sign: leading zeros do not count.
struct Exponent {
  int64_t value = 0;
  int digits = 0;  // significant digits
};

// Reads the exponent's digits and blanks up to the end of the field.
bool readExponentDigits(std::string_view text, size_t& i, Exponent& e) {
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (!isDigit(c)) return false;
    if (e.digits == 0 && c == '0') continue;
    if (++e.digits <= kExponentDigits) e.value = e.value * 10 + (c - '0');
  }
  return true;
}

// Value of the significant digits at the given decimal scale, correctly rounded.
RealResult convertDigits(const Mantissa& m, int64_t scale, bool negative) {
  double zero = negative ? -0.0 : 0.0;
  int64_t order = (m.count - 1) + scale;
  if (order >= kOverflowOrder) return {ParseStatus::outOfRange, 0.0};
  if (order <= kUnderflowOrder) return {ParseStatus::ok, zero};
  char text[kSignificantDigits + 24];
  char* end = text;
  for (int i = 0; i < m.count; ++i) *end++ = m.digits[i];
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, scale).ptr;
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(text, end, value);
  (void)ptr;
  // The conversion reports both overflow and underflow as out of range.
  if (ec == std::errc::result_out_of_range) {
    if (order >= 0) return {ParseStatus::outOfRange, 0.0};
    return {ParseStatus::ok, zero};
  }
  return {ParseStatus::ok, negative ? -value : value};
}

}  // namespace

RealResult parseReal(std::string_view field, int d) {
  constexpr RealResult kInvalid{ParseStatus::invalid, 0.0};
  size_t i = 0;
  while (i < field.size() && isLeadingSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && isSign(field[i])) negative = field[i++] == '-';
  while (i < field.size() && field[i] == ' ') ++i;

  double special = 0.0;
  if (readSpecialWord(field.substr(i), negative, special)) return {ParseStatus::ok, special};

  Mantissa m;
  for (; i < field.size(); ++i) {
    char c = field[i];
    if (c == ' ') continue;
    if (isDigit(c)) {
      addDigit(m, c);
    } else if (c == '.' && !m.hasPoint) {
      m.hasPoint = true;
    } else {
      break;
    }
  }

  Exponent e;
  bool exponentNegative = false;
  if (i < field.size()) {
    // The exponent needs no mantissa digit before it: a field whose mantissa
    // is empty is zero whatever exponent follows (a value shifted by a
    // column, for example, leaves its exponent in the next field).
    char c = field[i];
    if (isExponentLetter(c)) {
      ++i;
      while (i < field.size() && field[i] == ' ') ++i;
      if (i < field.size() && isSign(field[i])) exponentNegative = field[i++] == '-';
    } else if (isSign(c)) {
      exponentNegative = field[i++] == '-';
    } else {
      return kInvalid;
    }
    if (!readExponentDigits(field, i, e)) return kInvalid;
  }

  // No significant digit: zero, negative only for a minus sign with a digit 0.
  if (m.count == 0) return {ParseStatus::ok, negative && m.anyZero ? -0.0 : 0.0};
  if (e.digits > kExponentDigits) return {ParseStatus::outOfRange, 0.0};
  int64_t exponent = exponentNegative ? -e.value : e.value;
  int64_t decimals = m.hasPoint ? m.afterPoint : d;
  return convertDigits(m, exponent - decimals + m.dropped, negative);
}

IntResult parseInteger(std::string_view field) {
  constexpr int64_t kMagnitudeLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && isSign(field[i])) negative = field[i++] == '-';
  int64_t magnitude = 0;
  bool tooLarge = false;
  for (; i < field.size(); ++i) {
    char c = field[i];
    if (c == ' ') continue;
    if (!isDigit(c)) return {ParseStatus::invalid, 0};
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kMagnitudeLimit) {
      tooLarge = true;
      magnitude = kMagnitudeLimit + 1;  // stays above the limit without overflowing
    }
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (tooLarge || value > std::numeric_limits<int32_t>::max()) return {ParseStatus::outOfRange, 0};
  return {ParseStatus::ok, static_cast<int32_t>(value)};
}

}  // namespace textio
