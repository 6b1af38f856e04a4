// What gmtool refine works on, read and checked before any work: the deck,
// the seed records, the points to match, the band to search, the output folder.
#pragma once

#include <vector>

#include "analysis/match_band.h"
#include "analysis/spectral_matching.h"
#include "deckinspection/deck_load.h"
#include "gmtool/output_folder.h"
#include "gmtool/refine.h"
#include "recordfiles/accres.h"

namespace gmtool {

struct RefineJob {
  deckinspection::LoadedDeck deck;
  std::vector<recordfiles::Motion> seeds;
  std::vector<double> periods, dampings;
  std::vector<analysis::MatchPoint> points;
  // The band the result is searched over: between the periods solved on, a
  // spectrum can dip where two peaks of an oscillator trade places.
  analysis::MatchBand band;
  OutputFolder out;
};

// The band refine searches for a deck's target over [lo, hi] s at the
// dampings, for a grid of perDecade periods per decade.
analysis::MatchBand refineBand(const deckinspection::LoadedDeck& deck, double lo, double hi, int perDecade,
                               const std::vector<double>& dampings);

// Throws CommandError or recordfiles::InputError for options or input that
// cannot be refined, and for an output folder that may not be replaced.
RefineJob prepareRefineJob(const RefineOptions& options);

}  // namespace gmtool
