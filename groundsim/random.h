// The seeded random sequence of the phase angles.
#pragma once

#include <cstdint>

#include "groundsim/problem.h"

namespace groundsim {

// The integer a value's six decimal digits give the next draw: a NaN, an
// infinity or a value whose six digits exceed 32 bits gives -2147483648.
int32_t sixDigitInteger(double x);
// Whether x's six digits fit the 32 bits, so that sixDigitInteger is theirs.
bool sixDigitsFit(double x);

// Advances p.rnd by one draw and returns it.
double nextRandom(MotionProblem& p);
// phk(1..nfreq) from the next nfreq draws.
void drawPhases(MotionProblem& p, MotionState& s);

}  // namespace groundsim
