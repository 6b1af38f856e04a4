// A pair's rotated peaks, by what is sought: every angle exact in two passes
// (pair_exact_lanes.h), the other searches in one (pair_lanes.h).
#pragma once

#include <cstddef>

#include "kernels/oscillator.h"
#include "kernels/pair_exact_lanes.h"
#include "kernels/pair_lanes.h"
#include "kernels/turning_angles.h"

namespace kernels {

// Rotated peaks of osc[0..count) into peaks (count rows of angles, zero on
// entry), groups formed as peakResponses forms them, taking in `detail`.
// K: the vectors of the one-pass lanes; KExact: those of the two-pass lanes.
template <class IsaTag, size_t W, size_t K, size_t KExact>
void rotatedPeaks(const Ground& h1, const Ground& h2, const Oscillator* osc, size_t count, const double* c,
                  const double* s, size_t angles, double* peaks, RotatedDetail detail) {
  if (detail != RotatedDetail::betweenSubSteps)
    return heldRotatedPeaks<IsaTag, W, K>(h1, h2, osc, count, c, s, angles, peaks, detail);
  const RotationTable t{c, s, angles, evenAngleStep<IsaTag>(c, s, angles)};
  exactRotatedPeaks<IsaTag, W, KExact>(h1, h2, osc, count, t, peaks);
}

}  // namespace kernels
