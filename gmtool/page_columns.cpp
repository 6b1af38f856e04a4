#include "gmtool/page_columns.h"

#include <algorithm>
#include <cmath>

#include "gmtool/number_text.h"

namespace gmtool::page {

int columnDecimals(std::span<const double> values, int digits) {
  double largest = 0.0;
  for (double v : values)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  if (largest == 0.0) return std::clamp(digits - 1, 0, 6);
  const int magnitude = static_cast<int>(std::floor(std::log10(largest)));
  return std::clamp(digits - 1 - magnitude, 0, 6);
}

std::vector<std::string> columnText(std::span<const double> values, int digits) {
  const int decimals = columnDecimals(values, digits);
  std::vector<std::string> out;
  for (double v : values) out.push_back(fixedPoint(v, decimals));
  return out;
}

}  // namespace gmtool::page
