// The improved tapered-cosine wavelet of time-domain spectral matching
// (Al Atik, L. and Abrahamson, N., 2010, "An improved method for
// nonstationary spectral matching", Earthquake Spectra 26(3), 601-617).
//
// The tapered cosine of Abrahamson (1992) and Hancock et al. (2006),
//   a(tau) = cos(w' tau) exp(-(tau / g)^2),  tau = t - tj + dtj,
// has a small mean, so every wavelet added leaves a drift. The improved
// wavelet is built from its displacement instead:
//   u(tau) = -exp(-(tau / g)^2) cos(w' tau) / w'^2,
// and its acceleration is u'' (a tapered cosine plus terms of order
// 1 / (w' g)). Velocity u' and displacement u are closed forms that vanish
// away from the wavelet, so a wavelet that lies within the record adds no
// final velocity or displacement.
#pragma once

#include <cstddef>
#include <vector>

#include "kernels/kernel_set.h"

namespace analysis {

struct Wavelet {
  double omega;     // w' = w sqrt(1 - beta^2), rad/s: the damped frequency of the oscillator it matches
  double taper;     // g, s: gamma = 1.178 f^-0.93 of Hancock et al. (2006), f in Hz, or longer (Taper)
  double shift;     // dtj = atan(sqrt(1 - beta^2) / beta) / w', s: puts the oscillator's peak at tj
  double peakTime;  // tj, s: the time of the oscillator's peak it is placed at
};

// Hancock et al.'s taper, or one longer by a factor that grows as the
// damping falls from 5 % to 2 % and stays below (wavelet.cpp), which
// separates oscillators of neighbouring periods better.
enum class Taper { hancock, lengthened };

// The wavelet that adjusts the peak of the oscillator of `period` (s) and
// `damping` (0 < damping < 1) found at `peakTime` (s).
Wavelet makeWavelet(double period, double damping, double peakTime, Taper kind = Taper::hancock);

// Closed forms at time t (s from the record start): acceleration u'',
// velocity u' and displacement u, for a unit amplitude.
double waveletAcceleration(const Wavelet& w, double t);
double waveletVelocity(const Wavelet& w, double t);
double waveletDisplacement(const Wavelet& w, double t);

// Half-width of the support, s: beyond it the taper is below exp(-16).
double waveletHalfWidth(const Wavelet& w);

// The acceleration at samples first .. first + values.size() - 1 (time
// i * dt), those of a record of `samples` samples within the support.
struct SampledWavelet {
  size_t first = 0;
  std::vector<double> values;
};
SampledWavelet sampleWavelet(const Wavelet& w, double dt, size_t samples);

// The sum over the samples both cover of a[k] * b[k]: with dt, the integral
// of their product (the cross energy of two wavelets, or of one with itself).
double overlapProduct(const SampledWavelet& a, const SampledWavelet& b);

// That sum as a term of kernels::dotProducts, which forms many at once in
// the same order (a and b must outlive it).
kernels::DotTerm overlapTerm(const SampledWavelet& a, const SampledWavelet& b);

}  // namespace analysis
