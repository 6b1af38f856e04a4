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

std::vector<double> psaSpectrum(std::span<const double> acc, double dt, std::span<const double> periods,
                                double damping) {
  std::vector<double> psa;
  psa.reserve(periods.size());
  for (const analysis::SpectrumPoint& point : analysis::responseSpectrum(acc, dt, periods, damping))
    psa.push_back(point.psa / deckinspection::kDeckGravity);
  return psa;
}

SuiteSpectra suiteSpectra(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                          const std::vector<recordfiles::Motion>& motions, std::vector<double> periods,
                          int jobs) {
  std::vector<double> target;
  if (deckinspection::hasTarget(deck)) target = deckinspection::targetPsa(deck, periods);
  return suiteSpectra(motions, summary.dt, summary.damping, std::move(periods), std::move(target), jobs);
}

SuiteSpectra suiteSpectra(const std::vector<recordfiles::Motion>& motions, double dt, double damping,
                          std::vector<double> periods, std::vector<double> target, int jobs) {
  SuiteSpectra s;
  s.periods = std::move(periods);
  s.target = std::move(target);
  s.motions.resize(motions.size());
  runtime::parallelFor(motions.size(), jobs,
                       [&](size_t m) { s.motions[m] = psaSpectrum(motions[m], dt, s.periods, damping); });
  s.mean = meanSpectrum(s.motions, s.periods.size());
  return s;
}

}  // namespace reportdata
