#include "analysis/wavelet.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "kernels/dispatch.h"

namespace analysis {
namespace {

// Taper g = kTaperScale * f^kTaperPower (Hancock et al. 2006, adopted by Al
// Atik and Abrahamson 2010): about one period at 1 Hz, relatively wider at
// high frequencies, so every wavelet holds a few cycles.
constexpr double kTaperScale = 1.178;
constexpr double kTaperPower = -0.93;
// Taper::lengthened makes it longer. A wavelet of taper g (s) spans about
// 1 / (pi g f) of its frequency f (the Gaussian's spectrum falls to 1 / e
// there: 27 % at 1 Hz with Hancock's taper), while oscillators a grid step
// apart differ by 2.3 % at 100 periods per decade; the wider a wavelet's
// band against that step, the more nearly neighbouring columns of the
// system do the same work, and the less the solve can raise one oscillator
// while it lowers its neighbour, the usual state near convergence. An
// oscillator's resonance narrows with its damping (half-power width 2 beta)
// and its peak builds over about 1 / (2 pi beta) cycles, so below
// kReferenceDamping the taper grows further as (kReferenceDamping /
// beta)^kDampingPower. The factors are chosen on the matching corpus
// (bench/corpus, figures in bench/README.md): longer wavelets converge more
// of it, at some cost in strong-motion duration.
constexpr double kTaperLength = 2.0;
constexpr double kReferenceDamping = 0.05;
constexpr double kDampingPower = 1.5;
// Below this damping the taper stays that of this damping. The corpus's
// lowest damping is 2 %; the power carried on to 0.5 % would give a taper
// of 74 s at 1 Hz, a wavelet wider than the records, which the drift
// removal and the record's ends then cut (on examples/refine at 0.5 %: 3 of
// 5 motions converge with it, 5 of 5 with the taper of 2 %, bench/README.md).
constexpr double kLowestLengthening = 0.02;
// Support half-width in tapers: exp(-4^2) = 1.1e-7 of the peak.
constexpr double kSupportTapers = 4.0;
// Samples between exact evaluations of the recurrences of sampleWavelet.
constexpr size_t kRestart = 64;

// The Gaussian, cosine and sine of the wavelet at t.
struct Phase {
  double tau, gauss, c, s;
};

Phase phaseAt(const Wavelet& w, double t) {
  const double tau = t - w.peakTime + w.shift;
  const double q = tau / w.taper;
  return {tau, std::exp(-q * q), std::cos(w.omega * tau), std::sin(w.omega * tau)};
}

}  // namespace

Wavelet makeWavelet(double period, double damping, double peakTime, Taper kind) {
  if (!(period > 0.0) || !(damping > 0.0 && damping < 1.0))
    throw std::invalid_argument("wavelet needs a positive period and a damping in (0, 1)");
  const double root = std::sqrt(1.0 - damping * damping);
  const double omega = 2.0 * std::numbers::pi / period * root;
  double taper = kTaperScale * std::pow(1.0 / period, kTaperPower);
  if (kind == Taper::lengthened) {
    const double beta = std::max(damping, kLowestLengthening);
    taper *= kTaperLength * std::max(1.0, std::pow(kReferenceDamping / beta, kDampingPower));
  }
  return {omega, taper, std::atan(root / damping) / omega, peakTime};
}

// u = -G cos / w'^2 with G = exp(-tau^2 / g^2), G' = -2 tau G / g^2:
//   u'  = G (2 tau / g^2 cos + w' sin) / w'^2
//   u'' = G ((1 + 2 / (w' g)^2 - 4 tau^2 / (w'^2 g^4)) cos - 4 tau / (w' g^2) sin)
double waveletAcceleration(const Wavelet& w, double t) {
  const Phase p = phaseAt(w, t);
  const double g2 = w.taper * w.taper;
  const double wg2 = w.omega * w.omega * g2;
  const double cosTerm = 1.0 + 2.0 / wg2 - 4.0 * p.tau * p.tau / (wg2 * g2);
  const double sinTerm = 4.0 * p.tau / (w.omega * g2);
  return p.gauss * (cosTerm * p.c - sinTerm * p.s);
}

double waveletVelocity(const Wavelet& w, double t) {
  const Phase p = phaseAt(w, t);
  const double g2 = w.taper * w.taper;
  return p.gauss * (2.0 * p.tau / g2 * p.c + w.omega * p.s) / (w.omega * w.omega);
}

double waveletDisplacement(const Wavelet& w, double t) {
  const Phase p = phaseAt(w, t);
  return -p.gauss * p.c / (w.omega * w.omega);
}

double waveletHalfWidth(const Wavelet& w) { return kSupportTapers * w.taper; }

// The samples by recurrences between exact restarts every kRestart samples:
// the cosine and sine by rotation through w' dt, the Gaussian by its ratio
// from one sample to the next, exp(-(2 tau dt + dt^2) / g^2), which itself
// changes by the factor exp(-2 dt^2 / g^2). Each step adds a rounding error
// of about 1e-16, so the samples agree with the closed form to about 1e-14.
SampledWavelet sampleWavelet(const Wavelet& w, double dt, size_t samples) {
  SampledWavelet out;
  if (samples == 0) return out;
  const double centre = w.peakTime - w.shift;
  const double half = waveletHalfWidth(w);
  const double last = static_cast<double>(samples - 1);
  const double lo = std::clamp(std::ceil((centre - half) / dt), 0.0, last);
  const double hi = std::clamp(std::floor((centre + half) / dt), 0.0, last);
  if (hi < lo || centre + half < 0.0 || centre - half > last * dt) return out;
  out.first = static_cast<size_t>(lo);
  const size_t count = static_cast<size_t>(hi) - out.first + 1;
  out.values.resize(count);

  // The recurrences run first, sample after sample; the terms of each sample
  // then depend on that sample alone, a loop the compiler vectorises.
  const double g2 = w.taper * w.taper;
  const double wg2 = w.omega * w.omega * g2;
  const double cosStep = std::cos(w.omega * dt), sinStep = std::sin(w.omega * dt);
  const double ratioStep = std::exp(-2.0 * dt * dt / g2);
  std::vector<double> gauss(count), cs(count), sn(count);
  Phase p{};
  double ratio = 0.0;
  for (size_t k = 0; k < count; ++k) {
    if (k % kRestart == 0) {
      p = phaseAt(w, static_cast<double>(out.first + k) * dt);
      ratio = std::exp(-(2.0 * p.tau * dt + dt * dt) / g2);
    }
    gauss[k] = p.gauss, cs[k] = p.c, sn[k] = p.s;
    const double c = p.c * cosStep - p.s * sinStep;
    p.s = p.s * cosStep + p.c * sinStep;
    p.c = c;
    p.gauss *= ratio;
    ratio *= ratioStep;
  }
  for (size_t k = 0; k < count; ++k) {
    const double tau = static_cast<double>(out.first + k) * dt - w.peakTime + w.shift;
    const double cosTerm = 1.0 + 2.0 / wg2 - 4.0 * tau * tau / (wg2 * g2);
    const double sinTerm = 4.0 * tau / (w.omega * g2);
    out.values[k] = gauss[k] * (cosTerm * cs[k] - sinTerm * sn[k]);
  }
  return out;
}

kernels::DotTerm overlapTerm(const SampledWavelet& a, const SampledWavelet& b) {
  const size_t lo = std::max(a.first, b.first);
  const size_t hi = std::min(a.first + a.values.size(), b.first + b.values.size());
  if (hi <= lo) return {nullptr, nullptr, 0};
  return {a.values.data() + (lo - a.first), b.values.data() + (lo - b.first), hi - lo};
}

double overlapProduct(const SampledWavelet& a, const SampledWavelet& b) {
  const kernels::DotTerm t = overlapTerm(a, b);
  double r = 0.0;
  kernels::dotProducts({&t, 1}, {&r, 1});
  return r;
}

}  // namespace analysis
