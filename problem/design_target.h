// The periods at which a design spectrum is written into a deck's target.
#pragma once

#include <span>
#include <vector>

namespace problem {

// A tenth beyond each end of the grid, so that the target covers the grid
// whatever the rounding of the written periods.
constexpr double kTargetMargin = 1.1;
// Log-log interpolation between the points follows the spectrum's power-law
// branches exactly; only the rising branch (linear in T) needs dense points.
constexpr int kTargetPointsPerDecade = 40;

// Ascending, distinct periods from shortest / 1.1 to longest * 1.1, evenly
// spaced in log T, with every corner period that lies between them; at most
// `capacity` of them (fewer per decade for a very wide grid).
std::vector<double> designPeriods(double shortest, double longest, std::span<const double> corners,
                                  int capacity);

}  // namespace problem
