// The record-length check in the user's terms: the longest record a grid and
// time step allow, and the warning for a problem the check abandons.
#pragma once

#include <cstddef>

#include "deckinspection/deck_reading.h"
#include "groundsim/problem.h"

namespace deckinspection {

// The most samples a motion may have on this grid and time step, or 0 when
// not even one fits; groundsim's own check decides.
int longestFittingRecord(const groundsim::MotionProblem& p);

// Problem `problem` of naccg samples is abandoned; the deck goes on at nextLine.
DeckWarning abandonedWarning(const groundsim::MotionProblem& p, int problem, int naccg, size_t nextLine);

}  // namespace deckinspection
