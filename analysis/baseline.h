// Baseline correction that brings a record to rest at both ends.
//
// A polynomial in time and two short half-bells, one at each end, are
// removed from the acceleration: their coefficients are those whose
// displacement (integrated twice from rest by the trapezoid rule, exactly as
// record measures integrate) best fits the record's own displacement in least
// squares, subject to the record's final velocity and displacement and its
// first and last samples becoming zero. The polynomial has a low degree, so
// what it removes lies at periods longer than the record; the half-bells
// only take the first and last samples to zero, smoothly. The response
// spectrum within the record's band hardly changes, and, the last sample
// being zero, it is the same whether the record is followed by zeros or by
// the free vibration of each oscillator from its last state.
//
// The correction is a linear projection: applied to a record already
// corrected it removes nothing (the fit's residual is orthogonal to every
// admissible correction), so the change it makes to a sum of records is the
// sum of the changes to each.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace analysis {

class DriftRemoval {
 public:
  // Acceleration terms s^0 .. s^3 of the scaled time s = t / T (the
  // displacement they remove is a polynomial of degree 2 to 5 that starts
  // at rest), then the half-bell at the start and the one at the end.
  static constexpr size_t kPolynomialTerms = 4;
  static constexpr size_t kTerms = kPolynomialTerms + 2;
  using Coefficients = std::array<double, kTerms>;
  // Length of each half-bell, s: short against any record, long against
  // the step (at least one interval, at most a quarter of the record).
  static constexpr double kBellDuration = 0.2;

  // Fewest samples corrected: four constraints leave a record of n samples
  // n - 4 degrees of freedom.
  static constexpr size_t kMinSamples = 5;

  // For records of `samples` (>= kMinSamples) samples at `dt`.
  DriftRemoval(size_t samples, double dt);

  // The terms' coefficients for this record (of the size given).
  Coefficients coefficients(std::span<const double> acc) const;
  // coefficients() of the record that is zero but for `values` from sample
  // `first` on (a wavelet's support; first + values.size() <= samples), the
  // same to the last bit, without integrating and summing the zeros before it.
  Coefficients coefficientsOfPulse(size_t first, std::span<const double> values) const;
  // Term k at every sample.
  const std::vector<double>& term(size_t k) const { return basis_[k]; }
  // The corrected record.
  std::vector<double> apply(std::span<const double> acc) const;

 private:
  static constexpr size_t kConstraints = 4;  // final velocity, displacement; first, last sample
  double dt_;
  std::array<std::vector<double>, kTerms> basis_;      // term k at every sample
  std::array<std::vector<double>, kTerms> basisDisp_;  // its displacement
  std::array<double, (kTerms + kConstraints) * (kTerms + kConstraints)> kktInverse_{};

  // The coefficients of the fit whose right-hand side (terms' displacements
  // against the record's, then the constraints' values) is rhs.
  Coefficients solved(std::span<const double, kTerms + kConstraints> rhs) const;
};

// The corrected record: the same length, first and last samples zero, final
// velocity and displacement zero up to rounding (trapezoid rule from rest).
// Records of fewer than kMinSamples samples are returned unchanged.
std::vector<double> removeDrift(std::span<const double> acc, double dt);

}  // namespace analysis
