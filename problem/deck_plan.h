// The values of a deck's records from a checked problem file: the keys mapped
// onto their fields, and the computed ones (a design target's points, a
// target given as pseudo-acceleration, a pga taken from a design spectrum).
#pragma once

#include "problem/deck_writer.h"
#include "problem/problem_file.h"

namespace problem {

// p must have passed checkProblem.
DeckValues planDeck(const ProblemFile& p);

}  // namespace problem
