// The seeded random sequence of the phase angles.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

// Advances p.rnd by one draw and returns it.
double nextRandom(MotionProblem& p);
// phk(1..nfreq) from the next nfreq draws.
void drawPhases(MotionProblem& p, MotionState& s);

}  // namespace groundsim
