// The pieces of a progress line on standard error that the long commands
// (suite, refine) share: on a terminal one line rewritten in place, led by a
// bar of how much is done.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace gmtool {

// "[###.......]": done of total in a bar of fixed width; full when total is 0.
std::string progressBar(size_t done, size_t total);

// "12.3 s", with `decimals` digits after the point.
std::string secondsText(double seconds, int decimals);

// Seconds since the line's command began, on the steady clock.
struct Stopwatch {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// Starts the line again at its beginning (before a redraw).
inline constexpr const char* kLineStart = "\r";
// Clears what an earlier, longer line left to the right of the cursor.
inline constexpr const char* kClearToEnd = "\x1b[K";

}  // namespace gmtool
