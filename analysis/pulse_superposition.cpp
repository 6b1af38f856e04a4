#include "analysis/pulse_superposition.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <kissfft.hh>
#include <stdexcept>

namespace analysis {
namespace {

using Spectrum = std::vector<std::complex<double>>;

Spectrum transform(std::span<const double> x, const kissfft<double>& forward) {
  const Spectrum in(x.begin(), x.end());
  Spectrum out(x.size());
  forward.transform(in.data(), out.data());
  return out;
}

}  // namespace

std::vector<double> backgroundWithoutPulseBand(std::span<const double> background,
                                               std::span<const double> pulse) {
  if (background.empty()) throw std::invalid_argument("an empty background has no spectrum");
  if (background.size() != pulse.size())
    throw std::invalid_argument("the background and the pulse differ in length");
  const size_t n = background.size();
  const kissfft<double> forward(n, false), inverse(n, true);
  Spectrum b = transform(background, forward);
  const Spectrum p = transform(pulse, forward);
  for (size_t k = 0; k < n; ++k) {
    const double amplitude = std::abs(b[k]);
    if (amplitude == 0.0) continue;
    b[k] *= std::max(amplitude - std::abs(p[k]), 0.0) / amplitude;
  }
  Spectrum back(n);
  inverse.transform(b.data(), back.data());
  std::vector<double> reduced(n);
  // The spectrum stays Hermitian (each pair of bins is scaled alike), so the
  // imaginary parts are rounding.
  for (size_t i = 0; i < n; ++i) reduced[i] = back[i].real() / static_cast<double>(n);
  return reduced;
}

std::vector<double> superposePulse(std::span<const double> background, std::span<const double> pulse) {
  std::vector<double> record = backgroundWithoutPulseBand(background, pulse);
  for (size_t i = 0; i < record.size(); ++i) record[i] += pulse[i];
  return record;
}

}  // namespace analysis
