#include "reportdata/suite_spectra.h"

#include "analysis/spectrum.h"
#include "deckinspection/deck_target.h"

namespace reportdata {

std::vector<double> reportPeriods(const deckinspection::DeckSummary& deck, bool dense) {
  if (!dense) return deck.grid;
  return analysis::logSpacedPeriods(deck.grid.front(), deck.grid.back(), kDensePerDecade);
}

SuiteSpectra suiteSpectra(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                          const std::vector<recordfiles::Motion>& motions, std::vector<double> periods) {
  SuiteSpectra s;
  s.periods = std::move(periods);
  if (deckinspection::hasTarget(deck)) s.target = deckinspection::targetPsa(deck, s.periods);
  s.mean.assign(s.periods.size(), 0.0);
  for (const recordfiles::Motion& motion : motions) {
    std::vector<double> psa;
    psa.reserve(s.periods.size());
    for (const analysis::SpectrumPoint& point :
         analysis::responseSpectrum(motion, summary.dt, s.periods, summary.damping))
      psa.push_back(point.psa / deckinspection::kDeckGravity);
    for (size_t i = 0; i < psa.size(); ++i) s.mean[i] += psa[i] / static_cast<double>(motions.size());
    s.motions.push_back(std::move(psa));
  }
  return s;
}

}  // namespace reportdata
