// How closely a record's response spectrum follows a target: the figures a
// report of matched records gives.
#pragma once

#include <span>

namespace analysis {

struct SpectralFit {
  double ratioMin, ratioMax;  // smallest and largest computed / target
  double rmsLogRatio;         // root mean square of ln(computed / target)
  double withinShare;         // share of points with |ratio - 1| <= tolerance, 0 to 1
};

// Computed and target values point by point (same size, targets > 0).
// Throws std::invalid_argument for empty or mismatched input.
SpectralFit spectralFit(std::span<const double> computed, std::span<const double> target, double tolerance);

}  // namespace analysis
