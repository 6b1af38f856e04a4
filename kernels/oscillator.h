// Plain records shared by the lane kernels and their callers: the ground
// motion, one oscillator's time stepping, its peak, and one sinusoid of a sum.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernels {

// Step matrices (row, column) of the exact piecewise-linear recurrence of
// Nigam and Jennings (1969), "Calculation of response spectra from
// strong-motion earthquake records", BSSA 59(2): over a step of length h in
// which the ground acceleration runs linearly from a0 to a1,
//   x' = ((a11 x + a12 v) - b11 a0) - b12 a1
//   v' = ((a21 x + a22 v) - b21 a0) - b22 a1,
// summed in that order by every stepping of the project. A is the free
// step; B is the step's response to a unit force per unit mass, and the
// ground loads the oscillator as -a, hence the minus.
struct StepMatrices {
  double a11, a21, a12, a22;
  double b11, b21, b12, b22;
};

// One oscillator's time loop: its matrices, the sub-steps per sample interval
// (at least 1) and the number of sample intervals integrated, counted from the
// first sample through the record, the fall to zero and the free vibration.
// w, zeta and h (circular frequency, damping ratio, sub-step length) are
// read only by PeakDetail::betweenSubSteps.
struct Oscillator {
  StepMatrices m;
  int32_t nsub;
  int64_t intervals;
  double w = 0.0, zeta = 0.0, h = 0.0;
};

// How the ground acceleration leaves the last sample: falling linearly to
// zero over the next interval, or dropping to zero at once, so that the
// oscillator vibrates freely from the last sample on.
enum class RecordEnd { fallsToZero, dropsToZero };

// The ground acceleration: sample i (from 1) is g[i - 1] for i <= n and 0
// beyond, linear between samples; after the last sample as `end` says.
struct Ground {
  const double* g;
  int64_t n;
  RecordEnd end = RecordEnd::fallsToZero;
};

// The signed peak displacement of an oscillator at rest at the first sample,
// sought at the end of every sub-step; a tie keeps the earlier one. step is
// the sub-step (from 1) at which it was reached, 0 if the displacement never
// left zero. step is filled only when asked for (valueAndStep and
// betweenSubSteps).
//
// betweenSubSteps seeks the peak between the sub-steps' ends too (crest.h):
// value is then the exact response's peak, inside sub-step step, `before`
// (a fraction of the sub-step) before its end; 0 when it lies at the end.
struct Peak {
  double value;
  int64_t step;
  double before = 0.0;
};

enum class PeakDetail { value, valueAndStep, betweenSubSteps };

// What the rotated peaks of a pair take in (rotated_peaks.h): the sub-steps'
// ends only; the crests between them too, at every angle; or those crests
// only where they may raise the largest peak over the angles, which leaves
// that peak and its angle those of betweenSubSteps bit for bit at a
// fraction of the search.
enum class RotatedDetail { subStepEnds, betweenSubSteps, largestBetweenSubSteps };

// One sinusoid of a sum: amplitude a; sine s and cosine c of its angle at the
// first sample it adds to; sine st and cosine ct of its angle step.
struct Sinusoid {
  double a, s, c, st, ct;
};

// Positions 0..count-1 of `members` in the order their oscillators' time
// loops end, earliest first, equals in member order (insertion sort: count is
// at most one lane group). A template on the instruction set, as the lane
// code is, so that no copy built for a wider set serves a narrower one.
template <class IsaTag>
void orderByEnd(const Oscillator* osc, const size_t* members, size_t count, size_t* byEnd) {
  for (size_t j = 0; j < count; ++j) {
    size_t i = j;
    for (; i > 0 && osc[members[byEnd[i - 1]]].intervals > osc[members[j]].intervals; --i)
      byEnd[i] = byEnd[i - 1];
    byEnd[i] = j;
  }
}

}  // namespace kernels
