// Baseline correction that brings a record to rest at its end.
//
// A polynomial in time is removed from the acceleration: its coefficients
// are those whose displacement (integrated twice from rest by the trapezoid
// rule, exactly as record measures integrate) best fits the record's own
// displacement in least squares, subject to the record's final velocity and
// displacement becoming zero. The polynomial has a low degree, so what it
// removes lies at periods longer than the record; the response spectrum
// within the record's band hardly changes.
//
// The correction is a linear projection: applied to a record already
// corrected it removes nothing (the fit's residual is orthogonal to every
// admissible polynomial), so the change it makes to a sum of records is the
// sum of the changes to each.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace analysis {

class DriftRemoval {
 public:
  // Acceleration terms s^0 .. s^3 of the scaled time s = t / T: the
  // displacement they remove is a polynomial of degree 2 to 5 that starts at rest.
  static constexpr size_t kTerms = 4;
  using Coefficients = std::array<double, kTerms>;

  // For records of `samples` (>= 3) samples at `dt`.
  DriftRemoval(size_t samples, double dt);

  // The polynomial's coefficients for this record (of the size given).
  Coefficients coefficients(std::span<const double> acc) const;
  // Term k at every sample.
  const std::vector<double>& term(size_t k) const { return basis_[k]; }
  // The corrected record.
  std::vector<double> apply(std::span<const double> acc) const;

 private:
  double dt_;
  std::array<std::vector<double>, kTerms> basis_;      // term k at every sample
  std::array<std::vector<double>, kTerms> basisDisp_;  // its displacement
  std::array<double, (kTerms + 2) * (kTerms + 2)> kktInverse_{};
};

// The corrected record: the same length, final velocity and displacement
// zero up to rounding (trapezoid rule from rest). Records of fewer than 3
// samples are returned unchanged.
std::vector<double> removeDrift(std::span<const double> acc, double dt);

}  // namespace analysis
