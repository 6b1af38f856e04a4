// The spectrum-matching cycles of one motion.
#pragma once

#include "groundsim/problem.h"
#include "textio/record_writer.h"

namespace groundsim {

// One motion; false when the record-length check abandons it (nothing written).
bool matchMotion(MotionProblem& p, MotionState& s, ResponseSpectrum& rcal, textio::RecordWriter& accres);
// gwk scaled by the squared ratio of target to computed spectrum.
void correctDensity(MotionProblem& p, const ResponseSpectrum& rcal);

}  // namespace groundsim
