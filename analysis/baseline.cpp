#include "analysis/baseline.h"

#include <Eigen/Dense>
#include <cmath>

#include "analysis/measures.h"

namespace analysis {
namespace {

// Acceleration terms s^0 .. s^kDegree of the scaled time s = t / T: the
// displacement they remove is a polynomial of degree 2 to kDegree + 2 that
// starts at rest.
constexpr int kDegree = 3;
constexpr int kTerms = kDegree + 1;

}  // namespace

// Constrained least squares, solved through its KKT system
//   [G  E^T] [c]   [r]
//   [E  0  ] [m] = [e],
// G = D^T D and r = D^T d for the basis displacements D and the record's
// displacement d, E the basis's final velocity and displacement, e the
// record's. Eigen's pivoted LU solves the small indefinite system.
std::vector<double> removeDrift(std::span<const double> acc, double dt) {
  std::vector<double> out(acc.begin(), acc.end());
  const size_t n = acc.size();
  if (n < 3) return out;
  const double span = static_cast<double>(n - 1) * dt;

  std::vector<std::vector<double>> basis(kTerms, std::vector<double>(n));
  for (size_t j = 0; j < kTerms; ++j)
    for (size_t i = 0; i < n; ++i)
      basis[j][i] = std::pow(static_cast<double>(i) * dt / span, static_cast<double>(j));

  const std::vector<double> vel = integrateTrapezoid(acc, dt);
  const std::vector<double> disp = integrateTrapezoid(vel, dt);
  Eigen::MatrixXd d(static_cast<Eigen::Index>(n), kTerms);
  Eigen::Matrix<double, 2, kTerms> e;
  for (int j = 0; j < kTerms; ++j) {
    const std::vector<double> v = integrateTrapezoid(basis[static_cast<size_t>(j)], dt);
    const std::vector<double> u = integrateTrapezoid(v, dt);
    for (size_t i = 0; i < n; ++i) d(static_cast<Eigen::Index>(i), j) = u[i];
    e(0, j) = v.back();
    e(1, j) = u.back();
  }
  const Eigen::Map<const Eigen::VectorXd> target(disp.data(), static_cast<Eigen::Index>(n));

  Eigen::Matrix<double, kTerms + 2, kTerms + 2> kkt = Eigen::Matrix<double, kTerms + 2, kTerms + 2>::Zero();
  kkt.topLeftCorner<kTerms, kTerms>() = d.transpose() * d;
  kkt.bottomLeftCorner<2, kTerms>() = e;
  kkt.topRightCorner<kTerms, 2>() = e.transpose();
  Eigen::Matrix<double, kTerms + 2, 1> rhs;
  rhs.head<kTerms>() = d.transpose() * target;
  rhs(kTerms) = vel.back();
  rhs(kTerms + 1) = disp.back();
  const Eigen::Matrix<double, kTerms + 2, 1> c = kkt.fullPivLu().solve(rhs);

  for (int j = 0; j < kTerms; ++j)
    for (size_t i = 0; i < n; ++i) out[i] -= c(j) * basis[static_cast<size_t>(j)][i];
  return out;
}

}  // namespace analysis
