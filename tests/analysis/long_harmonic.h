// A record whose damped responses have many nearly equal peaks, as a narrow
// site peak asks for: the competing-peak tests of one record, of the
// constraint rows and of a pair start from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace harmonictest {

// 24 s at `dt` 0.01 s of a steady 1 s harmonic of 100 cm/s2, ramped in and
// out over 2 s: a 10 %-damped oscillator of 0.6 s follows it
// quasi-statically, so its response has a peak every half cycle, each
// within 5 % of the largest (which the ramp's transient lifts).
inline std::vector<double> longHarmonic(double dt) {
  std::vector<double> acc(2401, 0.0);
  for (size_t i = 0; i < acc.size(); ++i) {
    const double t = static_cast<double>(i) * dt;
    const double ramp = std::clamp(std::min(t, 24.0 - t) / 2.0, 0.0, 1.0);
    acc[i] = 100.0 * ramp * std::sin(2.0 * std::numbers::pi * t);
  }
  return acc;
}

}  // namespace harmonictest
