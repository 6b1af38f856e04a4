#include "analysis/fourier.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <kissfft.hh>
#include <stdexcept>

namespace analysis {
namespace {

bool onlyFactors235(size_t n) {
  for (size_t p : {2u, 3u, 5u})
    while (n % p == 0) n /= p;
  return n == 1;
}

}  // namespace

size_t efficientFftLength(size_t n) {
  size_t length = std::max<size_t>(n, 2);
  if (length % 2 != 0) ++length;
  while (!onlyFactors235(length)) length += 2;
  return length;
}

AmplitudeSpectrum fourierAmplitude(std::span<const double> record, double dt, size_t minLength) {
  if (!(dt > 0.0) || !std::isfinite(dt)) throw std::invalid_argument("time step must be positive");
  if (record.empty()) throw std::invalid_argument("an empty record has no spectrum");
  const size_t length = efficientFftLength(std::max(record.size(), minLength));
  std::vector<double> padded(length, 0.0);
  std::copy(record.begin(), record.end(), padded.begin());

  // A real transform of `length` samples is one complex transform of half as
  // many; bin 0 then holds the 0 Hz term in its real part and the Nyquist
  // term in its imaginary part.
  const size_t half = length / 2;
  std::vector<std::complex<double>> bins(half);
  kissfft<double>(half, false).transform_real(padded.data(), bins.data());

  AmplitudeSpectrum s{1.0 / (static_cast<double>(length) * dt), std::vector<double>(half + 1)};
  s.amplitude[0] = std::fabs(bins[0].real()) * dt;
  for (size_t k = 1; k < half; ++k) s.amplitude[k] = std::abs(bins[k]) * dt;
  s.amplitude[half] = std::fabs(bins[0].imag()) * dt;
  return s;
}

}  // namespace analysis
