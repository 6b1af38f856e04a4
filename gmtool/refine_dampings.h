// Where matching at several dampings at once asks what a record cannot
// give: at short periods every damped spectrum tends to the peak ground
// acceleration, so targets whose ratio between two dampings differs from the
// record's by more than the tolerance allows cannot both be met there.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "analysis/spectral_matching.h"

namespace gmtool {

// The periods at which a record's peaks at two dampings stand in a ratio
// that the targets' ratio at that period does not allow: with
// q = sd_a / sd_b and r = target_a / target_b, q / r beyond
// (1 + tol) / (1 - tol) or below its inverse, where no factor keeps both
// within the tolerance.
struct DampingConflict {
  std::vector<double> at;                      // s, increasing: those periods of the grid
  size_t periods = 0;                          // at.size()
  double firstPeriod = 0.0, lastPeriod = 0.0;  // s, at's first and last; 0 when none
};

// `sd[i]` is the record's peak at points[i]; the points of one period are
// compared across their dampings.
DampingConflict dampingConflict(std::span<const analysis::MatchPoint> points, std::span<const double> sd,
                                double tolerance);

// The periods at odds in every one of the conflicts: where no record of a
// set took the targets' ratio between two dampings, the targets themselves
// are the likelier cause.
DampingConflict commonConflict(std::span<const DampingConflict> conflicts);

}  // namespace gmtool
