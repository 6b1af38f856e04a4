#include "gmtool/range_option.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "gmtool/command.h"

namespace gmtool {
namespace {

bool parseNumber(std::string_view text, double& v) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(v);
}

}  // namespace

Range parseRange(const std::string& text, const std::string& option) {
  const std::string_view all = text;
  const size_t colon = all.find(':');
  Range r{0.0, 0.0};
  if (colon == std::string_view::npos || !parseNumber(all.substr(0, colon), r.lo) ||
      !parseNumber(all.substr(colon + 1), r.hi))
    throw CommandError(option + ": \"" + text + "\" is not LO:HI");
  return r;
}

}  // namespace gmtool
