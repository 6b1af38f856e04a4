// A written deck read back through groundsim's own reader and preparation, the
// last guard that gmtool deck never hands out a deck groundsim would not finish.
#pragma once

#include <string_view>

#include "deckinspection/deck_load.h"
#include "problem/problem_file.h"

namespace gmtool {

// Throws ProblemError quoting how groundsim would end, or when it would write
// anything other than the problem's motions. With a density derived from the
// target, the likely cause is named: a longest period that the motion's
// stationary part is too short for.
deckinspection::LoadedDeck verifyDeck(std::string_view bytes, const problem::ProblemFile& problem);

}  // namespace gmtool
