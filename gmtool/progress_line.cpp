#include "gmtool/progress_line.h"

#include <algorithm>
#include <charconv>

namespace gmtool {
namespace {

constexpr size_t kBarWidth = 30;

}  // namespace

std::string progressBar(size_t done, size_t total) {
  // More done than the total fills the bar, never more; appended in place,
  // since g++ 12 at -O3 warns (-Wrestrict) on the concatenation of temporaries.
  const size_t filled = total == 0 ? kBarWidth : std::min(done, total) * kBarWidth / total;
  std::string bar;
  bar.reserve(kBarWidth + 2);
  bar += '[';
  bar.append(filled, '#');
  bar.append(kBarWidth - filled, '.');
  bar += ']';
  return bar;
}

std::string secondsText(double seconds, int decimals) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, decimals);
  return std::string(buffer, end.ptr) + " s";
}

}  // namespace gmtool
