// How the peak of an oscillator moves with each sample of the record.
//
// The oscillator recurrence (recurrence.h, sub-stepped as in oscillator.h)
// is linear in the samples, so the displacement at the sub-step of a peak is
// x(tp) = sum_k weight[k] * acc[k]. The weights are found by running the
// recurrence's transpose backwards from tp once (the adjoint); the response
// at tp to any added record w is then the dot product weight . w, exact for
// the same recurrence, at the cost of one pass instead of one per record.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "kernels/kernel_set.h"

namespace analysis {

struct PeakSensitivity {
  // weight[k] = d x(tp) / d acc[k] for k = 0 .. weight.size() - 1; the
  // samples after those do not reach the peak.
  std::vector<double> weight;
};

// Weights for a record of `samples` samples at `dt`, for the oscillator of
// `period` and `damping` and the peak time `peakTime` given by peakResponse
// (it may lie after the record, in free vibration).
PeakSensitivity peakSensitivity(size_t samples, double dt, double period, double damping, double peakTime);

// The displacement at the peak caused by the samples values[0..] placed from
// sample `first` on: the sum of weight[first + k] * values[k].
double responseAtPeak(const PeakSensitivity& s, size_t first, std::span<const double> values);

// That sum as a term of kernels::dotProducts, which forms many at once in
// the same order (values must outlive it).
kernels::DotTerm responseTerm(const PeakSensitivity& s, size_t first, std::span<const double> values);

}  // namespace analysis
