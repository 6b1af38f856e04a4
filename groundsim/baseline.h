// Baseline correction and peak scaling of the record.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

// Removes the quadratic acceleration baseline fitted to the velocity.
void correctBaseline(const MotionProblem& p, MotionState& s);
// Scales the record so that its largest magnitude is pga.
void scaleToPeak(const MotionProblem& p, MotionState& s);

}  // namespace groundsim
