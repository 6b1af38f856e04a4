// The title of the deck's problem, the text of its first record.
#pragma once

#include <string>

#include "deckinspection/deck_load.h"

namespace deckinspection {

// Trailing blanks removed.
std::string deckTitle(const LoadedDeck& deck);

}  // namespace deckinspection
