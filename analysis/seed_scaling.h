// One factor that brings a seed record to a target spectrum over a band,
// before matching changes its shape.
#pragma once

#include <span>

namespace analysis {

// The factor s minimising sum (ln(s * computed[i]) - ln(target[i]))^2: the
// exponential of the mean of ln(target / computed), so the scaled record's
// spectrum has the target's geometric mean over the points. Computed and
// target are the record's spectrum and the target at the band's periods
// (any response quantity proportional to the record, e.g. PSA or peak
// displacement). Throws std::invalid_argument for empty or mismatched input
// or a value that is not finite and positive.
double logLeastSquaresScale(std::span<const double> computed, std::span<const double> target);

}  // namespace analysis
