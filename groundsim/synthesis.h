// Frequency components and the synthesis of the record as a sum of sinusoids.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

// nfreq, wk, dwk, gk and the sums s1, s2 from wmin, wmax, fstep and gwk.
void buildComponents(const MotionProblem& p, MotionState& s);
// gk from the nearest-node values of the corrected gwk.
void componentDensities(const MotionProblem& p, MotionState& s);
// Samples of every motion of the problem: duration / dt + 1, truncated.
int sampleCount(const MotionProblem& p);
// Amplitudes, naccg and the sum of sinusoids into accg.
void synthesizeMotion(const MotionProblem& p, MotionState& s, bool firstCycle);

}  // namespace groundsim
