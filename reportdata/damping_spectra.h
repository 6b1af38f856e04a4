// The motions' spectra at the deck's other dampings, damp(2..ndamp): groundsim
// matches damp(1) alone, so the target applies there only and these show how
// the records respond at the dampings the deck also lists.
#pragma once

#include <span>
#include <vector>

#include "deckinspection/deck_load.h"

namespace reportdata {

struct DampedSpectra {
  double damping = 0.0;                      // fraction of critical
  std::vector<std::vector<double>> motions;  // PSA, g, one per motion
  std::vector<double> mean;                  // arithmetic mean of the motions' PSA, g
};

// One entry per damping of the deck after its first, in the deck's order.
std::vector<DampedSpectra> otherDampingSpectra(const deckinspection::LoadedDeck& deck,
                                               const std::vector<std::span<const double>>& motions,
                                               std::span<const double> periods);

}  // namespace reportdata
