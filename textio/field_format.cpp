#include "textio/field_format.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace textio {
namespace {

// Enough for every field width the layouts use; wider requests go to the heap.
constexpr size_t kStackDigits = 400;

// Correctly rounded decimal text of v (ties to even), in the stack buffer when it fits.
std::string_view decimalText(double v, std::chars_format form, int precision, char* stack,
                             std::string& heap) {
  auto [end, ec] = std::to_chars(stack, stack + kStackDigits, v, form, precision);
  if (ec == std::errc()) return {stack, static_cast<size_t>(end - stack)};
  heap.resize(kStackDigits + static_cast<size_t>(precision));
  auto [heapEnd, heapEc] = std::to_chars(heap.data(), heap.data() + heap.size(), v, form, precision);
  (void)heapEc;  // the size above always suffices
  return {heap.data(), static_cast<size_t>(heapEnd - heap.data())};
}

void appendAsterisks(std::string& out, int w) { out.append(static_cast<size_t>(w), '*'); }

// Infinity and NaN: a blank, the sign of a negative infinity, the word, left-justified.
void appendNonFinite(std::string& out, double x, int w) {
  std::string_view text = std::isnan(x) ? " NaN" : x < 0.0 ? " -Infinity" : " Infinity";
  if (text.size() > static_cast<size_t>(w)) return appendAsterisks(out, w);
  out.append(text);
  out.append(static_cast<size_t>(w) - text.size(), ' ');
}

void appendExponentPart(std::string& out, int e) {
  char part[4];
  int magnitude = e < 0 ? -e : e;
  char sign = e < 0 ? '-' : '+';
  if (magnitude >= 100) {  // no room for the letter: sign and three digits
    part[0] = sign;
    part[1] = static_cast<char>('0' + magnitude / 100);
  } else {
    part[0] = 'E';
    part[1] = sign;
  }
  part[2] = static_cast<char>('0' + magnitude / 10 % 10);
  part[3] = static_cast<char>('0' + magnitude % 10);
  out.append(part, 4);
}

}  // namespace

void formatFixed(std::string& out, double x, int w, int d) {
  if (!std::isfinite(x)) return appendNonFinite(out, x, w);
  char stack[kStackDigits];
  std::string heap;
  // "123.4568", "0.0312", or for d = 0 just the rounded whole number.
  std::string_view text = decimalText(std::fabs(x), std::chars_format::fixed, d, stack, heap);
  size_t point = d > 0 ? text.size() - static_cast<size_t>(d) - 1 : text.size();
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = d > 0 ? text.substr(point + 1) : std::string_view();
  if (whole == "0") whole = {};
  bool roundsToZero = whole.empty() && fraction.find_first_not_of('0') == std::string_view::npos;
  bool sign = x < 0.0 && !roundsToZero;
  int required = d + 1 + static_cast<int>(whole.size()) + (sign ? 1 : 0);
  if (required > w) return appendAsterisks(out, w);
  // The 0 before the point only when a column is left for it.
  bool leadingZero = whole.empty() && required < w;
  out.append(static_cast<size_t>(w - required - (leadingZero ? 1 : 0)), ' ');
  if (sign) out += '-';
  if (leadingZero) out += '0';
  out.append(whole);
  out += '.';
  out.append(fraction);
}

void formatExponent(std::string& out, double x, int w, int d) {
  if (!std::isfinite(x)) return appendNonFinite(out, x, w);
  bool negative = x < 0.0;  // false for -0.0: zero has no sign
  int required = 1 + d + 4 + (negative ? 1 : 0);
  if (required > w) return appendAsterisks(out, w);
  // The 0 before the point only when a column is left for it.
  bool leadingZero = required < w;
  out.append(static_cast<size_t>(w - required - (leadingZero ? 1 : 0)), ' ');
  if (negative) out += '-';
  if (leadingZero) out += '0';
  out += '.';
  if (x == 0.0) {
    out.append(static_cast<size_t>(d), '0');
    return appendExponentPart(out, 0);
  }
  // d significant digits as "m.mmmmme+XX"; a rounding carry already shows in
  // the exponent (0.9999996 gives "1.00000e+00").
  char stack[kStackDigits];
  std::string heap;
  std::string_view text =
      decimalText(std::fabs(x), std::chars_format::scientific, d > 0 ? d - 1 : 0, stack, heap);
  size_t letter = text.find('e');
  if (d > 0) out += text[0];
  if (d > 1) out.append(text.substr(2, static_cast<size_t>(d - 1)));
  std::string_view exponent = text.substr(letter + 1);
  if (exponent.front() == '+') exponent.remove_prefix(1);
  int e = 0;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), e);
  appendExponentPart(out, e + 1);  // m.mmm x 10^k is 0.mmmm x 10^(k+1)
}

}  // namespace textio
