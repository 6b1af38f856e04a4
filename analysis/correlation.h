// Correlation of two components of one ground motion.
#pragma once

#include <cstddef>
#include <span>

#include "analysis/component_pair.h"

namespace analysis {

// Pearson's correlation coefficient of x and y (means removed), in [-1, 1].
// Throws std::invalid_argument for sizes that differ or are below 2, and for
// an x or y that is constant (no variance: no coefficient exists).
double correlationCoefficient(std::span<const double> x, std::span<const double> y);

// The coefficient over the whole record and over its strong-motion part.
// The strong-motion part is the union of the two components' 5-95 % Arias
// intervals (measureRecord's d5 and d95): from the earlier d5 to the later
// d95, so that neither component's strong shaking is cut, and it spans the
// sample intervals that overlap it (samples strongFirst..strongLast).
struct ComponentCorrelation {
  double whole, strong;
  size_t strongFirst, strongLast;
};

// Throws std::invalid_argument as requireSameSampling and
// correlationCoefficient (the strong part too must hold two samples and vary
// in both).
ComponentCorrelation componentCorrelation(const ComponentRecord& h1, const ComponentRecord& h2,
                                          double gravity);

}  // namespace analysis
