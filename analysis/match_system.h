// Spectral matching, second part: the linear system of one step and the sum
// of wavelets that solves it.
//
// Wavelet j is placed at constraint j's peak; C_ij is the response at peak i
// to wavelet j as the record receives it (less the drift removal that
// follows every step); the damped solve of C b = misfit, optionally weighing
// the energy the step adds, gives the amplitudes.
#pragma once

#include <span>
#include <vector>

#include "analysis/baseline.h"
#include "analysis/match_constraints.h"
#include "analysis/peak_sensitivity.h"
#include "analysis/wavelet.h"

namespace analysis::matching {

// What a row's sensitivity and a column's wavelet depend on: two
// constraints of one key give the same raw entries.
struct Key {
  bool ground;
  double period, damping, time;
  auto operator<=>(const Key&) const = default;
};

// The raw entries of one step's system (before rows and columns are scaled
// to relative terms, so they depend on the keys alone).
struct SystemEntries {
  std::vector<Key> keys;                          // of each constraint
  std::vector<SampledWavelet> wavelets;           // of each column
  std::vector<PeakSensitivity> rows;              // of each row; empty where not formed
  std::vector<DriftRemoval::Coefficients> terms;  // each formed row's response to the drift terms
  std::vector<DriftRemoval::Coefficients> poly;   // of each column's wavelet
  std::vector<double> response;                   // raw response of row i to wavelet j, row by row
  std::vector<double> overlap;                    // raw overlap of wavelets i and j; empty if not formed
};

// The entries of the last step's system, found by key: peaks that stay where
// they were keep their rows and wavelets, so near convergence most entries
// are known. Reusing one gives the same value as computing it again.
class SystemCache {
 public:
  // Begins a step on these keys: each is looked up among the last step's.
  void lookUp(const std::vector<Key>& keys);

  // Whether constraint j of this step has a key of the last step.
  bool knows(size_t j) const { return was_[j] != kUnknown; }
  // The last step's wavelet and row of known constraint j, moved out: empty
  // when not formed, or taken already by another constraint of that key.
  SampledWavelet takeWavelet(size_t j);
  PeakSensitivity takeRow(size_t j);
  // Entries of known constraints.
  const DriftRemoval::Coefficients& terms(size_t i) const { return last_.terms[was_[i]]; }
  const DriftRemoval::Coefficients& poly(size_t j) const { return last_.poly[was_[j]]; }
  double response(size_t i, size_t j) const { return last_.response[was_[i] * last_.keys.size() + was_[j]]; }
  // Whether the last step formed the overlaps of its wavelets, and one of them.
  bool hasOverlaps() const { return last_.overlap.size() == last_.keys.size() * last_.keys.size(); }
  double overlap(size_t i, size_t j) const { return last_.overlap[was_[i] * last_.keys.size() + was_[j]]; }

  // Ends the step: its entries are the ones known from now on.
  void keep(SystemEntries entries) { last_ = std::move(entries); }

 private:
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  SystemEntries last_;
  std::vector<size_t> was_;  // index among the last step's keys of each key looked up, or kUnknown
};

// The sum of wavelets that closes the misfit of the constraints' linearised
// system; with an energy weight > 0, the one that also adds little energy
// (the record keeps its Arias intensity and its strong-motion duration).
// The record of acc.size() samples at dt is brought to rest by `drift`
// after the step; the wavelets have the taper asked for. `cache` holds
// the entries of the step before and then those of this one.
std::vector<double> waveletStep(std::span<const double> acc, double dt, const std::vector<Constraint>& cs,
                                const DriftRemoval& drift, double energyWeight, Taper taper,
                                SystemCache& cache);

}  // namespace analysis::matching
