// The crest of an oscillator's displacement inside one sub-step, where the
// recurrence's sampled peak reads low by up to 1 - cos(wd h / 2).
//
// Over a sub-step the ground runs linearly, so the exact solution is analytic
// and its Taylor series about the sub-step's start follows from the equation
// of motion x'' + 2 zeta w x' + w^2 x = -g(s), g(s) = a0 + (a1 - a0) s / h:
//   (n + 2)(n + 1) c[n+2] = -2 zeta w (n + 1) c[n+1] - w^2 c[n] - g[n],
// with c[0] = x0, c[1] = v0, g[0] = a0, g[1] = (a1 - a0) / h and g[n] = 0
// beyond. The terms fall as (w s)^n / n! and w h <= 2 pi / 20, so the series
// cut after kCrestTerms terms matches the exact solution to rounding (the
// first term left out is below 1e-14 of the free vibration's amplitude).
//
// The crest is the root of the velocity between the sub-step's ends, where it
// changes sign: Newton's iteration kept inside the bracket, bisecting where a
// step would leave it (the safeguarded Newton method, Press et al., Numerical
// Recipes, 3rd ed., 2007, section 9.4, rtsafe).
#pragma once

#include <cmath>
#include <cstddef>

namespace kernels {

inline constexpr size_t kCrestTerms = 14;

// Where, inside a sub-step, the displacement turns: its value and the time
// before the sub-step's end, as a fraction of the sub-step.
struct Crest {
  double value;
  double before;
};

// The crest of the oscillator of circular frequency w, damping ratio zeta
// over a sub-step of length h from the state (x0, v0), the ground running
// from a0 to a1, whose velocity ends at v1 of the sign opposite to v0's.
template <class IsaTag>
Crest crestWithin(double w, double zeta, double h, double x0, double v0, double a0, double a1, double v1) {
  double c[kCrestTerms];
  c[0] = x0, c[1] = v0;
  const double g[2] = {a0, (a1 - a0) / h};
  for (size_t n = 0; n + 2 < kCrestTerms; ++n) {
    const double force = n < 2 ? g[n] : 0.0;
    c[n + 2] = (-2.0 * zeta * w * static_cast<double>(n + 1) * c[n + 1] - w * w * c[n] - force) /
               static_cast<double>((n + 2) * (n + 1));
  }
  // Velocity and acceleration at s, by Horner's rule.
  const auto velocity = [&](double s) {
    double r = 0.0;
    for (size_t n = kCrestTerms - 1; n >= 1; --n) r = r * s + static_cast<double>(n) * c[n];
    return r;
  };
  const auto acceleration = [&](double s) {
    double r = 0.0;
    for (size_t n = kCrestTerms - 1; n >= 2; --n) r = r * s + static_cast<double>(n * (n - 1)) * c[n];
    return r;
  };
  // The bracket: lo where the velocity has v0's sign, hi where v1's.
  double lo = 0.0, hi = h;
  const bool rising = v0 > 0.0;
  double s = h * (v0 / (v0 - v1));  // the chord's root
  constexpr int kMaxIterations = 40;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double vs = velocity(s);
    if (vs == 0.0) break;
    if ((vs > 0.0) == rising)
      lo = s;
    else
      hi = s;
    const double as = acceleration(s);
    double next = as != 0.0 ? s - vs / as : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    // An error d in s leaves x'' d^2 / 2 in the crest: far below rounding.
    const bool settled = std::fabs(next - s) <= 1e-12 * h;
    s = next;
    if (settled) break;
  }
  double x = 0.0;
  for (size_t n = kCrestTerms; n-- > 0;) x = x * s + c[n];
  return {x, (h - s) / h};
}

}  // namespace kernels
