// The stationary part of the intensity envelope a deck's motions are
// generated under: the time over which the envelope stays at its level of 1.
#pragma once

#include "deckinspection/deck_load.h"

namespace deckinspection {

// Seconds, over a record of `length` s, as groundsim's envelope cases shape
// it: case 0 and 1 rise over the first 2 s and stay level to the end; case 3
// (a difference of exponentials) is never level; case 4, case 2 and every
// case above hold the level for tlevel after the rise, and case 2 without a
// rise time takes the default rise of a quarter of the duration and no level.
double stationaryPart(const LoadedDeck& deck, double length);

}  // namespace deckinspection
