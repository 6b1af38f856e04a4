// Baseline correction and peak scaling of the record.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

// Coefficients of the acceleration baseline c0 + c1 t + c2 t^2.
struct BaselineFit {
  double c0, c1, c2;
};

// The baseline whose integral best fits the record's velocity.
BaselineFit fitBaseline(const MotionProblem& p, const MotionState& s);
// Removes the quadratic acceleration baseline fitted to the velocity.
void correctBaseline(const MotionProblem& p, MotionState& s);
// Scales the record so that its largest magnitude is pga.
void scaleToPeak(const MotionProblem& p, MotionState& s);

}  // namespace groundsim
