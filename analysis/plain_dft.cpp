#include "analysis/plain_dft.h"

#include <cmath>
#include <numbers>

namespace analysis {

std::vector<double> dftAmplitudes(std::span<const double> x) {
  const size_t n = x.size();
  if (n == 0) return {};
  // The n roots of unity once; j k taken modulo n indexes them exactly.
  std::vector<double> c(n), s(n);
  for (size_t m = 0; m < n; ++m) {
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(n);
    c[m] = std::cos(angle);
    s[m] = std::sin(angle);
  }
  std::vector<double> amplitudes(n / 2 + 1);
  for (size_t k = 0; k < amplitudes.size(); ++k) {
    double re = 0.0, im = 0.0;
    size_t m = 0;  // j k mod n
    for (size_t j = 0; j < n; ++j) {
      re += x[j] * c[m];
      im -= x[j] * s[m];
      m += k;
      if (m >= n) m -= n;
    }
    amplitudes[k] = std::hypot(re, im);
  }
  return amplitudes;
}

}  // namespace analysis
