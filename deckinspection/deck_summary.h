// The values of a deck a reader of its results wants to see first: what was
// asked for, in the units the deck is written in.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "deckinspection/deck_load.h"

namespace deckinspection {

struct DeckSummary {
  std::string title;      // record 1, trailing blanks removed
  double dt = 0.0;        // s
  double duration = 0.0;  // s, as entered
  int samples = 0;        // per motion
  int motions = 0;        // written to "ACCRES"
  int cycles = 0;         // matching cycles per motion
  double pgaG = 0.0;      // requested peak ground acceleration, g
  double damping = 0.0;   // damp(1), fraction of critical
  int envelopeCase = 0;   // icase
  double seed = 0.0;
  std::vector<double> grid;  // tper(1..nper), s, ascending
  int targetPoints = 0;      // nresp
};

// Throws recordfiles::InputError when the deck's values cannot be analysed (no motions,
// a time step or damping outside the oscillator's range, an empty or
// unordered grid); groundsim itself checks none of these.
DeckSummary summarizeDeck(const LoadedDeck& deck, const std::string& deckName);

}  // namespace deckinspection
