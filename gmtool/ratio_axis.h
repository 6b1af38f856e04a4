// The range of the page's achieved / target axis: fixed by the limits, so the
// limit lines always lie inside the plot, widened to the data within bounds.
#pragma once

#include <span>

#include "gmtool/svg_plot.h"

namespace gmtool::page {

// Room left between the outermost limits and the plot's frame.
inline constexpr double kRatioMargin = 0.2;
// The data widen the axis at most this far beyond the highest limit; ratios
// further out are cut at the frame (the checks name them).
inline constexpr double kRatioReach = 1.0;

// From the lowest limit less kRatioMargin to the highest plus kRatioMargin,
// in steps of 0.1, widened to the data's least and greatest values, not
// below 0 nor above the highest limit plus kRatioReach.
svg::Axis ratioAxis(std::span<const double> limits, std::span<const double> data);

}  // namespace gmtool::page
