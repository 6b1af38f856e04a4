// The groundsim run: start-up, the problem sequence and the motion loop.
#pragma once

#include "groundsim/problem.h"
#include "textio/record_reader.h"

namespace groundsim {

// Reads one problem from the deck and prepares its grids, target and initial
// density. The order is fixed: a failure in one step ends the run before any
// later record is read.
void prepareProblem(textio::RecordReader& deck, MotionProblem& p);

// Runs groundsim in the current directory; always ends with runtime::RunEnd.
[[noreturn]] void runGroundsim();

}  // namespace groundsim
