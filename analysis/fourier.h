// Fourier amplitude spectrum of a sampled record, by a fast Fourier
// transform of the record followed by zeros.
//
// The transform is kissfft's C++ template (Debian libkissfft-dev), compiled
// here in double precision: plain C++ without a run-time planner or CPU
// dispatch, so it performs the same operations in the same order on every
// machine and the tools' figures stay the same byte for byte. (A planning
// library chooses its algorithm per run and per CPU.)
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace analysis {

struct AmplitudeSpectrum {
  double df = 0.0;                // frequency step, Hz: 1 / (padded length * dt)
  std::vector<double> amplitude;  // |X(k df)| for k = 0 .. padded length / 2
};

// The frequency of amplitude[k], Hz.
inline double frequencyAt(const AmplitudeSpectrum& s, size_t k) { return static_cast<double>(k) * s.df; }

// The smallest even length of the form 2^a 3^b 5^c that is at least n (and
// at least 2): a length the transform factors into its fast radices.
size_t efficientFftLength(size_t n);

// X(f) = dt * sum of x[n] exp(-2 pi i f n dt), the discrete estimate of the
// continuous transform, in the unit of the record times s, from 0 Hz to the
// Nyquist frequency 1 / (2 dt). The record is padded with zeros to
// efficientFftLength(max(size, minLength)). Parseval's theorem holds as
// sum x^2 dt = df (X_0^2 + 2 sum X_k^2 + X_N^2), N the last index. Throws
// std::invalid_argument for dt <= 0 or an empty record.
AmplitudeSpectrum fourierAmplitude(std::span<const double> record, double dt, size_t minLength = 0);

}  // namespace analysis
