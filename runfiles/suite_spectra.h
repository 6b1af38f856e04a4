// The response spectra of a suite of motions beside the deck's target, as
// pseudo-acceleration in g.
#pragma once

#include <vector>

#include "runfiles/accres.h"
#include "runfiles/deck_summary.h"

namespace runfiles {

struct SuiteSpectra {
  std::vector<double> periods;               // s, ascending
  std::vector<double> target;                // PSA, g; empty when the deck has no target points
  std::vector<std::vector<double>> motions;  // PSA, g, one per motion, at `periods`
  std::vector<double> mean;                  // arithmetic mean of the motions' PSA, g
};

// Points per decade of the dense grid.
constexpr int kDensePerDecade = 100;

// The deck's grid, or with `dense` kDensePerDecade periods per decade over
// the grid's range.
std::vector<double> reportPeriods(const DeckSummary& deck, bool dense);

// Spectra at the deck's damping (cm/s2 records; PSA in g by kDeckGravity).
SuiteSpectra suiteSpectra(const LoadedDeck& deck, const DeckSummary& summary,
                          const std::vector<Motion>& motions, std::vector<double> periods);

}  // namespace runfiles
