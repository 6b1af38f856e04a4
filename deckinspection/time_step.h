// What a problem's time step does to it: the periods its records cannot
// carry or resolve, and the end of the duration it cuts off. A time step
// typed in the wrong unit (10 for 10 ms) shows here, not in the run.
#pragma once

#include <vector>

#include "deckinspection/deck_reading.h"
#include "groundsim/problem.h"

namespace deckinspection {

// For a problem read whole whose records have naccg samples; the warnings
// point at the last `dt` and `duration` fields of `statements`.
std::vector<DeckWarning> timeStepWarnings(const groundsim::MotionProblem& p, int naccg, bool anyTarget,
                                          const std::vector<ReadStatement>& statements);

}  // namespace deckinspection
