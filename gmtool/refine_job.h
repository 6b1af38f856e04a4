// What gmtool refine works on, read and checked before any work: the seed
// records, the points to match, the band to search, the output folder; from
// a run folder (its deck's target) or from recorded motions (a target table).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analysis/match_band.h"
#include "analysis/spectral_matching.h"
#include "deckinspection/deck_load.h"
#include "gmtool/output_folder.h"
#include "gmtool/refine.h"
#include "gmtool/refine_pulse.h"
#include "recordfiles/accres.h"
#include "recordfiles/recorded_motion.h"

namespace gmtool {

// One record to match, on its own step.
struct RefineSeed {
  recordfiles::Motion acc;  // cm/s2, as matched: scaled by `scale`
  double dt = 0.0;          // s
  double pga = 0.0;         // cm/s2, the peak acceleration matching holds
  double scale = 1.0;       // the one factor the record was scaled by first
};

struct RefineJob {
  std::vector<RefineSeed> seeds;
  // Recorded motions only: the records as read, which the refined ones are
  // written as (their form and layout).
  std::vector<recordfiles::RecordedMotion> recorded;
  std::vector<double> periods, dampings;
  std::vector<analysis::MatchPoint> points;
  // The band the result is searched over: between the periods solved on, a
  // spectrum can dip where two peaks of an oscillator trade places.
  analysis::MatchBand band;
  OutputFolder out;
  // A pulse-like set's pulse; when kept, `points` lie outside its window.
  std::optional<RefinePulse> pulse;
};

// The target peak displacement (cm) at a period (s) and damping ratio.
using TargetSd = std::function<double(double period, double damping)>;

// The target's peak displacement for a deck: its own damping's target, and
// another's scaled by the ratio of the EN 1998-1 damping corrections.
TargetSd deckTargetSd(const deckinspection::LoadedDeck& deck);

// The band refine searches for a target over [lo, hi] s at the dampings,
// for a grid of perDecade periods per decade, the record measured as
// rounded to multiples of quantum (0: as it is).
analysis::MatchBand refineBand(const TargetSd& target, double lo, double hi, int perDecade,
                               const std::vector<double>& dampings, double quantum);

// The same for a deck's target, the record measured as ACCRES writes it.
analysis::MatchBand refineBand(const deckinspection::LoadedDeck& deck, double lo, double hi, int perDecade,
                               const std::vector<double>& dampings);

// The periods at which the job's targets and points are set: the grid of
// the band, and its points at every damping.
struct RefineGrid {
  std::vector<double> periods;
  std::vector<analysis::MatchPoint> points;
};
RefineGrid refineGrid(const TargetSd& target, double lo, double hi, int perDecade,
                      const std::vector<double>& dampings);

// The largest |acc|, the peak acceleration a seed holds.
double peakAcceleration(const recordfiles::Motion& acc);

// The checks of refine's numeric options, for either form of input.
void checkRefineOptions(const RefineOptions& options);

// Throws CommandError or recordfiles::InputError for options or input that
// cannot be refined, and for an output folder that may not be replaced.
RefineJob prepareRefineJob(const RefineOptions& options);

}  // namespace gmtool
