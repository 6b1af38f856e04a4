// How groundsim's run on a deck ends, in the user's terms: the record, the
// columns and the field concerned, the cause, and what groundsim prints.
#pragma once

#include "deckinspection/deck_reading.h"
#include "deckinspection/deck_witness.h"
#include "groundsim/problem.h"
#include "runtime/run_end.h"

namespace deckinspection {

// The end groundsim's code took, explained from the deck as read (w), the
// problem as prepared (p) and its first motion (s).
PredictedEnd explainRunEnd(const runtime::RunEnd& end, const DeckWitness& w,
                           const groundsim::MotionProblem& p, const groundsim::MotionState& s);
// A complete run: naccg samples per motion.
PredictedEnd completeEnd(const groundsim::MotionProblem& p, int naccg);
// The check stopped after `abandoned` problems in a row.
PredictedEnd notPredicted(int abandoned);

}  // namespace deckinspection
