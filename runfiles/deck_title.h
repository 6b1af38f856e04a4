// The title of the deck's problem, the text of its first record.
#pragma once

#include <string>

#include "runfiles/deck_load.h"

namespace runfiles {

// Trailing blanks removed.
std::string deckTitle(const LoadedDeck& deck);

}  // namespace runfiles
