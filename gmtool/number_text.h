// Numbers as gmtool's tables, pages and messages print them.
#pragma once

#include <cstddef>
#include <string>

namespace gmtool {

// Shortest text of v rounded to `digits` significant digits (std::to_chars,
// general format); -0 prints as 0, a non-finite value as "nan" or "inf".
std::string significant(double v, int digits = 7);

// v with `decimals` digits after the point.
std::string fixedPoint(double v, int decimals);

// s right-aligned in a column of `width`.
std::string padLeft(const std::string& s, size_t width);

}  // namespace gmtool
