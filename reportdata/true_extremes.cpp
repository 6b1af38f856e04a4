#include "reportdata/true_extremes.h"

#include <algorithm>
#include <span>

#include "analysis/ratio_extrema.h"
#include "deckinspection/deck_target.h"

namespace reportdata {

RatioStats withTrueExtremes(RatioStats stats, const recordfiles::Motion& acc,
                            const deckinspection::LoadedDeck& deck, const Band& band) {
  const auto targetPsa = [&deck](double period) {
    return deckinspection::targetPsa(deck, std::span<const double>(&period, 1)).front() *
           deckinspection::kDeckGravity;
  };
  return withTrueExtremes(stats, acc, deck.problem->dt, deck.problem->damp(1), targetPsa, band);
}

RatioStats withTrueExtremes(RatioStats stats, const recordfiles::Motion& acc, double dt, double damping,
                            const std::function<double(double)>& targetPsa, const Band& band) {
  const analysis::RatioExtrema e =
      analysis::spectrumRatioExtrema(acc, dt, damping, targetPsa, band.lo, band.hi, kExtremaPerDecade);
  stats.min = std::min(stats.min, e.lowest.ratio);
  stats.max = std::max(stats.max, e.highest.ratio);
  return stats;
}

}  // namespace reportdata
