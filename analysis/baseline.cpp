#include "analysis/baseline.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/measures.h"
#include "kernels/dispatch.h"

namespace analysis {
namespace {

constexpr size_t kTerms = DriftRemoval::kTerms;
constexpr size_t kSize = kTerms + 4;
using Kkt = Eigen::Matrix<double, kSize, kSize, Eigen::RowMajor>;

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  const auto n = static_cast<Eigen::Index>(a.size());
  return Eigen::Map<const Eigen::VectorXd>(a.data(), n).dot(Eigen::Map<const Eigen::VectorXd>(b.data(), n));
}

// The half-bell 0.5 (1 + cos(pi k / bell)), k samples from the record's
// start (or, atEnd, from its end): 1 on the end sample, falling with a zero
// slope to 0 at k = bell, and 0 beyond.
std::vector<double> halfBell(size_t samples, size_t bell, bool atEnd) {
  std::vector<double> h(samples, 0.0);
  for (size_t k = 0; k <= bell; ++k) {
    const double v =
        0.5 * (1.0 + std::cos(std::numbers::pi * static_cast<double>(k) / static_cast<double>(bell)));
    h[atEnd ? samples - 1 - k : k] = v;
  }
  return h;
}

// Samples of each half-bell: kBellDuration, at least one interval and at
// most a quarter of the record, so that the two never overlap.
size_t bellSamples(size_t samples, double dt) {
  const auto wanted = static_cast<size_t>(std::llround(DriftRemoval::kBellDuration / dt));
  return std::clamp<size_t>(wanted, 1, std::max<size_t>(1, (samples - 1) / 4));
}

}  // namespace

// Constrained least squares through its KKT system
//   [G  E^T] [c]   [r]
//   [E  0  ] [m] = [e],
// G = D^T D and r = D^T d for the terms' displacements D and the record's
// displacement d, E the terms' final velocity and displacement and their
// first and last samples, e the record's. As for any such system, the
// corrected record's displacement is orthogonal to every correction that
// leaves e at zero, so correcting it again changes nothing. The matrix depends only on the record's length
// and time step, so its inverse (by Eigen's fully pivoted LU) is formed once.
DriftRemoval::DriftRemoval(size_t samples, double dt) : dt_(dt) {
  if (samples < kMinSamples || !(dt > 0.0))
    throw std::invalid_argument("drift removal needs 5 samples and dt > 0");
  const double span = static_cast<double>(samples - 1) * dt;
  Kkt kkt = Kkt::Zero();
  for (size_t k = 0; k < kPolynomialTerms; ++k) {
    basis_[k].resize(samples);
    for (size_t i = 0; i < samples; ++i)
      basis_[k][i] = std::pow(static_cast<double>(i) * dt / span, static_cast<double>(k));
  }
  const size_t bell = bellSamples(samples, dt);
  basis_[kPolynomialTerms] = halfBell(samples, bell, false);
  basis_[kPolynomialTerms + 1] = halfBell(samples, bell, true);
  for (size_t k = 0; k < kTerms; ++k) {
    const std::vector<double> v = integrateTrapezoid(basis_[k], dt);
    basisDisp_[k] = integrateTrapezoid(v, dt);
    const auto col = static_cast<Eigen::Index>(k);
    kkt(kTerms, col) = kkt(col, kTerms) = v.back();
    kkt(kTerms + 1, col) = kkt(col, kTerms + 1) = basisDisp_[k].back();
    kkt(kTerms + 2, col) = kkt(col, kTerms + 2) = basis_[k].front();
    kkt(kTerms + 3, col) = kkt(col, kTerms + 3) = basis_[k].back();
  }
  for (size_t j = 0; j < kTerms; ++j)
    for (size_t k = 0; k < kTerms; ++k)
      kkt(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(k)) = dot(basisDisp_[j], basisDisp_[k]);
  Eigen::Map<Kkt>(kktInverse_.data()) = kkt.fullPivLu().inverse();
}

DriftRemoval::Coefficients DriftRemoval::solved(std::span<const double, kSize> rhs) const {
  const Eigen::Matrix<double, kSize, 1> c = Eigen::Map<const Kkt>(kktInverse_.data()) *
                                            Eigen::Map<const Eigen::Matrix<double, kSize, 1>>(rhs.data());
  Coefficients out;
  for (size_t k = 0; k < kTerms; ++k) out[k] = c(static_cast<Eigen::Index>(k));
  return out;
}

DriftRemoval::Coefficients DriftRemoval::coefficients(std::span<const double> acc) const {
  if (acc.size() != basis_[0].size())
    throw std::invalid_argument("record length differs from the drift removal's");
  const std::vector<double> vel = integrateTrapezoid(acc, dt_);
  const std::vector<double> disp = integrateTrapezoid(vel, dt_);
  std::array<double, kSize> rhs;
  for (size_t k = 0; k < kTerms; ++k) rhs[k] = dot(basisDisp_[k], disp);
  rhs[kTerms] = vel.back();
  rhs[kTerms + 1] = disp.back();
  rhs[kTerms + 2] = acc.front();
  rhs[kTerms + 3] = acc.back();
  return solved(rhs);
}

// Before `first` the record is zero, so the trapezoid rule leaves its
// velocity and displacement exactly +0 there, and each product of the sums
// against the terms' displacements a signed zero. The sums are formed in
// four partial sums by index mod 4 (kernels/dot_lanes.h); started at the
// multiple of 4 at or before `first` instead of at 0, each partial sum
// lacks only signed zeros, which change nothing once a non-zero product is
// added: a sum that is not zero is the full sum to the last bit, and one
// that is zero is formed again in full.
DriftRemoval::Coefficients DriftRemoval::coefficientsOfPulse(size_t first,
                                                             std::span<const double> values) const {
  const size_t n = basis_[0].size();
  if (first > n || values.size() > n - first)
    throw std::invalid_argument("pulse reaches beyond the drift removal's record");
  std::vector<double> vel(n, 0.0), disp(n, 0.0);
  const auto acc = [&](size_t i) {
    return i >= first && i - first < values.size() ? values[i - first] : 0.0;
  };
  for (size_t i = std::max<size_t>(first, 1); i < n; ++i)
    vel[i] = vel[i - 1] + 0.5 * dt_ * (acc(i - 1) + acc(i));
  for (size_t i = std::max<size_t>(first, 1); i < n; ++i)
    disp[i] = disp[i - 1] + 0.5 * dt_ * (vel[i - 1] + vel[i]);
  const size_t from = n - first / 4 * 4 >= 4 ? first / 4 * 4 : 0;
  std::array<kernels::DotTerm, kTerms> terms;
  for (size_t k = 0; k < kTerms; ++k) terms[k] = {basisDisp_[k].data() + from, disp.data() + from, n - from};
  std::array<double, kSize> rhs;
  kernels::dotProducts(terms, rhs);
  for (size_t k = 0; k < kTerms; ++k)
    if (rhs[k] == 0.0) rhs[k] = dot(basisDisp_[k], disp);
  rhs[kTerms] = vel.back();
  rhs[kTerms + 1] = disp.back();
  rhs[kTerms + 2] = acc(0);
  rhs[kTerms + 3] = acc(n - 1);
  return solved(rhs);
}

std::vector<double> DriftRemoval::apply(std::span<const double> acc) const {
  const Coefficients c = coefficients(acc);
  std::vector<double> out(acc.begin(), acc.end());
  for (size_t k = 0; k < kTerms; ++k)
    for (size_t i = 0; i < out.size(); ++i) out[i] -= c[k] * basis_[k][i];
  // The constraints make the end samples zero up to rounding (about 1e-10 of
  // the record's scale); they are set to exactly zero, so that a record
  // written at full precision starts and ends at rest, not at 1e-11.
  out.front() = 0.0;
  out.back() = 0.0;
  return out;
}

std::vector<double> removeDrift(std::span<const double> acc, double dt) {
  if (acc.size() < DriftRemoval::kMinSamples) return {acc.begin(), acc.end()};
  return DriftRemoval(acc.size(), dt).apply(acc);
}

}  // namespace analysis
