// Frequency components and the synthesis of the record as a sum of sinusoids.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

// nfreq, wk, dwk, gk and the sums s1, s2 from wmin, wmax, fstep and gwk.
void buildComponents(const MotionProblem& p, MotionState& s);
// gk from the nearest-node values of the corrected gwk.
void componentDensities(const MotionProblem& p, MotionState& s);
// Amplitudes, naccg and the sum of sinusoids into accg.
void synthesizeMotion(const MotionProblem& p, MotionState& s, bool firstCycle);

}  // namespace groundsim
