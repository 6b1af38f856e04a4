#include "reportdata/suite_spectra.h"

#include "analysis/spectrum.h"
#include "deckinspection/deck_target.h"
#include "runtime/parallel_for.h"

namespace reportdata {

std::vector<double> reportPeriods(const deckinspection::DeckSummary& deck, bool dense) {
  if (!dense) return deck.grid;
  return analysis::logSpacedPeriods(deck.grid.front(), deck.grid.back(), kDensePerDecade);
}

std::vector<double> meanSpectrum(const std::vector<std::vector<double>>& rows, size_t width) {
  std::vector<double> mean(width, 0.0);
  for (const std::vector<double>& row : rows)
    for (size_t i = 0; i < width; ++i) mean[i] += row[i] / static_cast<double>(rows.size());
  return mean;
}

SuiteSpectra suiteSpectra(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                          const std::vector<recordfiles::Motion>& motions, std::vector<double> periods,
                          int jobs) {
  SuiteSpectra s;
  s.periods = std::move(periods);
  if (deckinspection::hasTarget(deck)) s.target = deckinspection::targetPsa(deck, s.periods);
  s.motions.resize(motions.size());
  runtime::parallelFor(motions.size(), jobs, [&](size_t m) {
    std::vector<double>& psa = s.motions[m];
    psa.reserve(s.periods.size());
    for (const analysis::SpectrumPoint& point :
         analysis::responseSpectrum(motions[m], summary.dt, s.periods, summary.damping))
      psa.push_back(point.psa / deckinspection::kDeckGravity);
  });
  s.mean = meanSpectrum(s.motions, s.periods.size());
  return s;
}

}  // namespace reportdata
