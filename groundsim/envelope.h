// The intensity envelope that shapes a synthesised record in time.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

// Slopes of the envelope of case icase, and the trapezoid's default rise and
// level when no rise is given; set once, in a motion's first cycle.
void setEnvelopeSlopes(MotionProblem& p, MotionState& s);
// The envelope value at time t for case icase, with the slopes already set.
double envelopeAt(const MotionProblem& p, const MotionState& s, double t);
// Multiplies samples 2..naccg by the envelope; in the first cycle sets the slopes first.
void applyEnvelope(MotionProblem& p, MotionState& s, bool firstCycle);

}  // namespace groundsim
