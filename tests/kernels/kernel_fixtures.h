// Records and oscillators shared by the lane kernels' tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "kernels/oscillator.h"

namespace kernels::test {

inline std::vector<double> randomRecord(std::mt19937_64& rng, size_t n) {
  std::normal_distribution<double> normal(0.0, 150.0);
  std::vector<double> g(n);
  for (double& a : g) a = normal(rng);
  if (n > 4) g[n / 2] = -0.0, g[n / 3] = 0.0;
  return g;
}

// Exact free response of a damped oscillator over h for A; B of the size the
// forcing has over h. Any values would do for sameness; these keep the state
// bounded over long loops.
inline StepMatrices matricesFor(double w, double zeta, double h, double skew) {
  const double e = std::exp(-zeta * w * h), wd = w * std::sqrt(1.0 - zeta * zeta);
  const double sn = std::sin(wd * h), cs = std::cos(wd * h);
  const double hh = h * h;
  return {e * (zeta * w * sn / wd + cs),
          -e * w * w * sn / wd,
          e * sn / wd,
          e * (cs - zeta * w * sn / wd),
          hh * (0.3 + skew),
          h * (0.5 - skew),
          hh * (0.2 - skew),
          h * (0.5 + skew)};
}

// A period grid like the programs' (ascending, several sub-step counts, tails
// of two periods), or the same oscillators shuffled when `shuffled`.
inline std::vector<Oscillator> oscillators(std::mt19937_64& rng, size_t count, int64_t records, double dt,
                                           bool shuffled) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Oscillator> osc;
  for (size_t i = 0; i < count; ++i) {
    const double t = 0.02 * std::pow(300.0, static_cast<double>(i) / static_cast<double>(count));
    const auto nsub = static_cast<int32_t>(dt / (t / 10.0) + 1.0);
    const double h = dt / nsub;
    const double zeta = i % 5 == 0 ? 0.0 : 0.02 + 0.2 * unit(rng);
    osc.push_back({matricesFor(6.283185307179586 / t, zeta, h, 0.1 * unit(rng)), nsub,
                   records + static_cast<int64_t>(2.0 * t / h) - 1});
  }
  if (shuffled) std::shuffle(osc.begin(), osc.end(), rng);
  return osc;
}

}  // namespace kernels::test
