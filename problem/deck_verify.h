// A written deck read back through groundsim's own reader and preparation, the
// last guard that gmtool deck never hands out a deck groundsim would not finish.
#pragma once

#include <string_view>

#include "runfiles/deck_load.h"

namespace problem {

// Throws ProblemError (key "deck") quoting how groundsim would end, or when
// it would write anything other than `motions` motions of the first problem.
runfiles::LoadedDeck verifyDeck(std::string_view bytes, int motions);

}  // namespace problem
