#include "gmtool/ratio_axis.h"

#include <algorithm>
#include <cmath>

namespace gmtool::page {
namespace {

constexpr double kStep = 0.1;
// Slack when rounding to the step, so 0.7 stays 0.7 after 0.9 - 0.2.
constexpr double kSlack = 1e-9;

double downToStep(double v) { return std::floor(v / kStep + kSlack) * kStep; }
double upToStep(double v) { return std::ceil(v / kStep - kSlack) * kStep; }

}  // namespace

svg::Axis ratioAxis(std::span<const double> limits, std::span<const double> data) {
  const auto [lowLimit, highLimit] = std::minmax_element(limits.begin(), limits.end());
  double lo = *lowLimit - kRatioMargin, hi = *highLimit + kRatioMargin;
  for (double v : data)
    if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  lo = std::max(0.0, downToStep(lo));
  hi = std::min(upToStep(*highLimit + kRatioReach), upToStep(hi));
  return {svg::Scale::linear, "ratio", lo, hi};
}

}  // namespace gmtool::page
