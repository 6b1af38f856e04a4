#include "analysis/baseline.h"

#include <Eigen/Dense>
#include <cmath>
#include <stdexcept>

#include "analysis/measures.h"

namespace analysis {
namespace {

constexpr size_t kSize = DriftRemoval::kTerms + 2;
using Kkt = Eigen::Matrix<double, kSize, kSize, Eigen::RowMajor>;

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  const auto n = static_cast<Eigen::Index>(a.size());
  return Eigen::Map<const Eigen::VectorXd>(a.data(), n).dot(Eigen::Map<const Eigen::VectorXd>(b.data(), n));
}

}  // namespace

// Constrained least squares through its KKT system
//   [G  E^T] [c]   [r]
//   [E  0  ] [m] = [e],
// G = D^T D and r = D^T d for the terms' displacements D and the record's
// displacement d, E the terms' final velocity and displacement, e the
// record's. The matrix depends only on the record's length and time step, so
// its inverse (by Eigen's fully pivoted LU) is formed once.
DriftRemoval::DriftRemoval(size_t samples, double dt) : dt_(dt) {
  if (samples < 3 || !(dt > 0.0)) throw std::invalid_argument("drift removal needs 3 samples and dt > 0");
  const double span = static_cast<double>(samples - 1) * dt;
  Kkt kkt = Kkt::Zero();
  for (size_t k = 0; k < kTerms; ++k) {
    basis_[k].resize(samples);
    for (size_t i = 0; i < samples; ++i)
      basis_[k][i] = std::pow(static_cast<double>(i) * dt / span, static_cast<double>(k));
    const std::vector<double> v = integrateTrapezoid(basis_[k], dt);
    basisDisp_[k] = integrateTrapezoid(v, dt);
    const auto col = static_cast<Eigen::Index>(k);
    kkt(kTerms, col) = kkt(col, kTerms) = v.back();
    kkt(kTerms + 1, col) = kkt(col, kTerms + 1) = basisDisp_[k].back();
  }
  for (size_t j = 0; j < kTerms; ++j)
    for (size_t k = 0; k < kTerms; ++k)
      kkt(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(k)) = dot(basisDisp_[j], basisDisp_[k]);
  Eigen::Map<Kkt>(kktInverse_.data()) = kkt.fullPivLu().inverse();
}

DriftRemoval::Coefficients DriftRemoval::coefficients(std::span<const double> acc) const {
  if (acc.size() != basis_[0].size())
    throw std::invalid_argument("record length differs from the drift removal's");
  const std::vector<double> vel = integrateTrapezoid(acc, dt_);
  const std::vector<double> disp = integrateTrapezoid(vel, dt_);
  Eigen::Matrix<double, kSize, 1> rhs;
  for (size_t k = 0; k < kTerms; ++k) rhs(static_cast<Eigen::Index>(k)) = dot(basisDisp_[k], disp);
  rhs(kTerms) = vel.back();
  rhs(kTerms + 1) = disp.back();
  const Eigen::Matrix<double, kSize, 1> c = Eigen::Map<const Kkt>(kktInverse_.data()) * rhs;
  Coefficients out;
  for (size_t k = 0; k < kTerms; ++k) out[k] = c(static_cast<Eigen::Index>(k));
  return out;
}

std::vector<double> DriftRemoval::apply(std::span<const double> acc) const {
  const Coefficients c = coefficients(acc);
  std::vector<double> out(acc.begin(), acc.end());
  for (size_t k = 0; k < kTerms; ++k)
    for (size_t i = 0; i < out.size(); ++i) out[i] -= c[k] * basis_[k][i];
  return out;
}

std::vector<double> removeDrift(std::span<const double> acc, double dt) {
  if (acc.size() < 3) return {acc.begin(), acc.end()};
  return DriftRemoval(acc.size(), dt).apply(acc);
}

}  // namespace analysis
