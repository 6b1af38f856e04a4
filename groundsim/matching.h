// The spectrum-matching cycles of one motion.
#pragma once

#include "groundsim/problem.h"
#include "textio/record_writer.h"

namespace groundsim {

// One motion; false when the record-length check abandons it (nothing written).
bool matchMotion(MotionProblem& p, MotionState& s, ResponseSpectrum& rcal, textio::RecordWriter& accres);
// The record-length check: the record and the free vibration after it must fit
// the sample capacity. A value beyond the 32-bit range counts as too long; a
// NaN converts to -2147483648 like any other out-of-range conversion, and so passes.
bool recordFits(const MotionProblem& p, const MotionState& s);
// gwk scaled by the squared ratio of target to computed spectrum.
void correctDensity(MotionProblem& p, const ResponseSpectrum& rcal);

}  // namespace groundsim
