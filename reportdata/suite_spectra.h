// The response spectra of a suite of motions beside the deck's target, as
// pseudo-acceleration in g.
#pragma once

#include <span>
#include <vector>

#include "deckinspection/deck_summary.h"
#include "recordfiles/accres.h"

namespace reportdata {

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
std::vector<double> reportPeriods(const deckinspection::DeckSummary& deck, bool dense);

// The arithmetic mean of `rows` (each of `width` values), accumulated motion
// by motion as the report's mean is.
std::vector<double> meanSpectrum(const std::vector<std::vector<double>>& rows, size_t width);

// PSA in g of one record (cm/s2, step dt) at `periods` and `damping`.
std::vector<double> psaSpectrum(std::span<const double> acc, double dt, std::span<const double> periods,
                                double damping);

// Spectra at the deck's damping (cm/s2 records; PSA in g by deckinspection::kDeckGravity),
// the motions' on up to `jobs` threads, the same whatever their number.
SuiteSpectra suiteSpectra(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                          const std::vector<recordfiles::Motion>& motions, std::vector<double> periods,
                          int jobs = 1);

// The same for motions sampled at dt (s) at `damping`, beside a target given
// at the periods already (PSA, g; empty for none).
SuiteSpectra suiteSpectra(const std::vector<recordfiles::Motion>& motions, double dt, double damping,
                          std::vector<double> periods, std::vector<double> target, int jobs = 1);

}  // namespace reportdata
