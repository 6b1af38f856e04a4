#include "runfiles/suite_spectra.h"

#include "analysis/spectrum.h"
#include "runfiles/deck_target.h"

namespace runfiles {

std::vector<double> reportPeriods(const DeckSummary& deck, bool dense) {
  if (!dense) return deck.grid;
  return analysis::logSpacedPeriods(deck.grid.front(), deck.grid.back(), kDensePerDecade);
}

SuiteSpectra suiteSpectra(const LoadedDeck& deck, const DeckSummary& summary,
                          const std::vector<Motion>& motions, std::vector<double> periods) {
  SuiteSpectra s;
  s.periods = std::move(periods);
  if (hasTarget(deck)) s.target = targetPsa(deck, s.periods);
  s.mean.assign(s.periods.size(), 0.0);
  for (const Motion& motion : motions) {
    std::vector<double> psa;
    psa.reserve(s.periods.size());
    for (const analysis::SpectrumPoint& point :
         analysis::responseSpectrum(motion, summary.dt, s.periods, summary.damping))
      psa.push_back(point.psa / kDeckGravity);
    for (size_t i = 0; i < psa.size(); ++i) s.mean[i] += psa[i] / static_cast<double>(motions.size());
    s.motions.push_back(std::move(psa));
  }
  return s;
}

}  // namespace runfiles
