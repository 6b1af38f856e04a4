// The true extremes of a record's ratio to the deck's target over a band:
// between the periods a report shows too, where two peaks of an
// oscillator's response trading places dip narrowly (ratio_extrema.h).
#pragma once

#include <functional>

#include "deckinspection/deck_load.h"
#include "recordfiles/accres.h"
#include "reportdata/acceptance.h"

namespace reportdata {

// Scan periods per decade before each extremum is narrowed: gmtool refine's
// own search at its default grid.
constexpr int kExtremaPerDecade = 1000;

// `stats` with its min and max widened to the record's true extremes over
// the band, at the deck's damping (cm/s2 records). The deck must have a target.
RatioStats withTrueExtremes(RatioStats stats, const recordfiles::Motion& acc,
                            const deckinspection::LoadedDeck& deck, const Band& band);

// The same for a record sampled at dt (s) against any target, PSA in cm/s2
// at a period (s), at `damping`.
RatioStats withTrueExtremes(RatioStats stats, const recordfiles::Motion& acc, double dt, double damping,
                            const std::function<double(double)>& targetPsa, const Band& band);

}  // namespace reportdata
