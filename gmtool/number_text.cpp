#include "gmtool/number_text.h"

#include <array>
#include <charconv>

namespace gmtool {
namespace {

// Room for any double in either format at the precisions used here.
constexpr size_t kBufferSize = 400;

std::string toText(double v, std::chars_format format, int precision) {
  if (v == 0.0) v = 0.0;  // -0 as 0
  std::array<char, kBufferSize> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, format, precision);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string significant(double v, int digits) { return toText(v, std::chars_format::general, digits); }

std::string fixedPoint(double v, int decimals) { return toText(v, std::chars_format::fixed, decimals); }

std::string padLeft(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace gmtool
