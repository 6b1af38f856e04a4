// A small dense linear solve for the wavelet amplitudes of spectral matching.
//
// Eigen (Debian's libeigen3-dev, header-only) does the work: its pivoted LU
// and Cholesky are well tested and vectorised without the floating-point
// reassociation this build forbids, which a hand-written elimination of a
// few hundred unknowns would need to be as fast.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace analysis {

// A square matrix, row by row.
struct SquareMatrix {
  size_t n = 0;
  std::vector<double> a;
  explicit SquareMatrix(size_t size) : n(size), a(size * size, 0.0) {}
  double& operator()(size_t i, size_t j) { return a[i * n + j]; }
  double operator()(size_t i, size_t j) const { return a[i * n + j]; }
};

struct Solution {
  std::vector<double> x;
  bool damped = false;  // true when the damped least-squares solve was used
};

// x with C x = r, by LU with partial pivoting when C is well conditioned
// (reciprocal condition estimate at least kMinReciprocalCondition) and no
// penalty is given. Otherwise the damped least squares (Levenberg 1944;
// Marquardt 1963; Tikhonov regularisation in the general form x^T P x)
//   min |C x - r|^2 + mu^2 |x|^2 + x^T P x
// (mu > 0, for C scaled to a unit diagonal; P symmetric positive
// semi-definite), solved from its normal equations by Cholesky: neighbouring
// wavelets that do nearly the same work then share it instead of cancelling
// with large amplitudes of opposite sign.
Solution solveAmplitudes(const SquareMatrix& c, std::span<const double> r, double mu,
                         const SquareMatrix* penalty = nullptr);

}  // namespace analysis
