#include "analysis/pulse_hold.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/baseline.h"
#include "analysis/measures.h"

namespace analysis {
namespace {

// The steps either side for the wavelet's change with period, in its
// logarithm (central differences of 1 %), and with gamma (0.02, a
// twenty-fifth of the classification's grid step).
constexpr double kLogPeriodStep = 0.01, kGammaStep = 0.02;
// Of each wavelet: the carriers and their change with period, and with
// gamma, cosine and sine.
constexpr size_t kShapesAlongPeriod = 4, kShapesAlongBoth = 6;

double dot(std::span<const double> a, std::span<const double> b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

std::vector<double> difference(const std::vector<double>& a, const std::vector<double>& b, double scale) {
  std::vector<double> d(a.size());
  for (size_t i = 0; i < a.size(); ++i) d[i] = (a[i] - b[i]) * scale;
  return d;
}

PulseWavelet withPeriod(PulseWavelet w, double factor) {
  w.period *= factor;
  return w;
}

PulseWavelet withGamma(PulseWavelet w, double step) {
  w.gamma += step;
  return w;
}

}  // namespace

PulseHold::PulseHold(std::span<const double> seed, double dt) : dt_(dt) {
  seedVelocity_ = integrateTrapezoid(seed, dt);
  holdSeeds(classifyPulse(seedVelocity_, dt));
}

PulseHold::PulseHold(std::span<const double> seed, double dt, const PulseWavelet& given)
    : dt_(dt), given_(given) {
  if (!waveletWithin(given, dt, seed.size()))
    throw std::invalid_argument("the given pulse does not lie within the record");
  seedVelocity_ = integrateTrapezoid(seed, dt);
  holdSeeds(fitPulseNear(seedVelocity_, dt, given));
}

PulseClassification PulseHold::measure(std::span<const double> acc) const {
  const std::vector<double> v = integrateTrapezoid(acc, dt_);
  return given_ ? fitPulseNear(v, dt_, *given_) : classifyPulse(v, dt_);
}

void PulseHold::holdSeeds(const PulseClassification& c) {
  if (!(c.pulsePgv > 0.0)) return;
  wavelet_ = c.wavelet;
  pulsePgv_ = c.pulsePgv;
  shapesEach_ = kShapesAlongBoth;
  holdAlong(wavelet_);
}

void PulseHold::holdAlong(const PulseWavelet& w) {
  const size_t n = seedVelocity_.size();
  const PulseCarriers shape = pulseCarriers(w, dt_, n), slope = pulseCarrierSlopes(w, dt_, n);
  std::vector<std::vector<double>> shapes = {shape.cosine, shape.sine}, slopes = {slope.cosine, slope.sine};
  // Central differences between two wavelets, of the carriers and of their slopes.
  const auto vary = [&](const PulseWavelet& up, const PulseWavelet& down, double scale) {
    const PulseCarriers su = pulseCarriers(up, dt_, n), sd = pulseCarriers(down, dt_, n);
    const PulseCarriers au = pulseCarrierSlopes(up, dt_, n), ad = pulseCarrierSlopes(down, dt_, n);
    shapes.push_back(difference(su.cosine, sd.cosine, scale));
    shapes.push_back(difference(su.sine, sd.sine, scale));
    slopes.push_back(difference(au.cosine, ad.cosine, scale));
    slopes.push_back(difference(au.sine, ad.sine, scale));
  };
  const double up = std::exp(kLogPeriodStep);
  vary(withPeriod(w, up), withPeriod(w, 1.0 / up), 0.5 / kLogPeriodStep);
  vary(withGamma(w, kGammaStep), withGamma(w, -kGammaStep), 0.5 / kGammaStep);
  held_.push_back(w);
  for (size_t k = 0; k < shapesEach_; ++k) {
    shapes_.push_back(std::move(shapes[k]));
    accelerations_.push_back(removeDrift(slopes[k], dt_));
    velocities_.push_back(integrateTrapezoid(accelerations_.back(), dt_));
  }
}

std::optional<PulseHold> PulseHold::extractedInstead() const {
  if (!given_ || !holds()) return std::nullopt;
  const PulseWavelet w = classifyPulse(seedVelocity_, dt_).wavelet;
  const bool same = w.period == wavelet_.period && w.gamma == wavelet_.gamma && w.centre == wavelet_.centre;
  if (same || !nearGiven(w, *given_, dt_)) return std::nullopt;
  PulseHold other = *this;
  other.shapesEach_ = kShapesAlongBoth;
  other.held_.clear();
  for (auto* shapes : {&other.shapes_, &other.accelerations_, &other.velocities_}) shapes->clear();
  other.holdAlong(w);
  return other;
}

PulseHold PulseHold::alongPeriodOnly() const {
  if (!holds()) return *this;
  PulseHold weaker = *this;
  weaker.shapesEach_ = kShapesAlongPeriod;
  weaker.held_.clear();
  for (auto* shapes : {&weaker.shapes_, &weaker.accelerations_, &weaker.velocities_}) shapes->clear();
  for (const PulseWavelet& w : held_) weaker.holdAlong(w);
  return weaker;
}

PulseHold PulseHold::alsoHolding(const PulseWavelet& w) const {
  PulseHold more = *this;
  if (holds()) more.holdAlong(w);
  return more;
}

std::vector<double> PulseHold::apply(std::span<const double> acc) const {
  if (acc.size() != seedVelocity_.size()) throw std::invalid_argument("the record is not the seed's length");
  std::vector<double> held(acc.begin(), acc.end());
  if (!holds()) return held;
  const std::vector<double> change = difference(integrateTrapezoid(acc, dt_), seedVelocity_, 1.0);
  // A few unknowns of different scales (the shapes and their changes with
  // period): Householder QR with column pivoting solves them as they come.
  const auto k = static_cast<Eigen::Index>(shapes_.size());
  Eigen::MatrixXd m(k, k);
  Eigen::VectorXd r(k);
  for (Eigen::Index i = 0; i < k; ++i) {
    const auto& shape = shapes_[static_cast<size_t>(i)];
    for (Eigen::Index j = 0; j < k; ++j) m(i, j) = dot(shape, velocities_[static_cast<size_t>(j)]);
    r(i) = dot(shape, change);
  }
  const Eigen::VectorXd x = m.colPivHouseholderQr().solve(r);
  for (Eigen::Index j = 0; j < k; ++j)
    for (size_t i = 0; i < held.size(); ++i) held[i] -= x(j) * accelerations_[static_cast<size_t>(j)][i];
  return held;
}

}  // namespace analysis
