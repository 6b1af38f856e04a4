#include "gmtool/progress_line.h"

#include <charconv>

namespace gmtool {
namespace {

constexpr size_t kBarWidth = 30;

}  // namespace

std::string progressBar(size_t done, size_t total) {
  const size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
  return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
}

std::string secondsText(double seconds, int decimals) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, decimals);
  return std::string(buffer, end.ptr) + " s";
}

}  // namespace gmtool
