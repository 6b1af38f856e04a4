// The crest of an oscillator's displacement inside one sub-step, where the
// recurrence's sampled peak reads low by up to 1 - cos(wd h / 2).
//
// Over a sub-step the ground runs linearly, so the exact solution is analytic
// and its Taylor series about the sub-step's end follows from the equation
// of motion x'' + 2 zeta w x' + w^2 x = -g(s), g(s) = a1 + (a1 - a0) s / h:
//   (n + 2)(n + 1) c[n+2] = -2 zeta w (n + 1) c[n+1] - w^2 c[n] - g[n],
// with c[0] = x1, c[1] = v1, g[0] = a1, g[1] = (a1 - a0) / h and g[n] = 0
// beyond. The terms fall as (w s)^n / n! and w h <= 2 pi / 20, so the series
// cut where that bound falls below 1e-17 (after at most kCrestTerms terms)
// matches the exact solution to rounding.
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

// How far a crest inside a sub-step can rise above |x| at its end, e: the
// crest x* lies within h of the end, where v = 0, so by Taylor's theorem
// with the remainder in Lagrange's form
//   |x*| - e <= h^2 / 2 max |x''|,  |x''| <= w^2 |x*| + 2 zeta w |v| + |g|,
// and |v| <= h max |x''| over that stretch. Hence
//   |x*| <= scale (e + shift max(|a0|, |a1|)),
// the two factors below (with 1 % to spare for rounding). A sub-step whose
// bound does not exceed the peak so far cannot raise it.
struct CrestReach {
  double scale, shift;
};

inline CrestReach crestReach(double w, double zeta, double h) {
  const double q = h * h / 2.0 / (1.0 - 2.0 * zeta * w * h);
  return {1.01 / (1.0 - q * w * w), q};
}

// A tighter bound from both ends of the sub-step, e = max(|x0|, |x1|): inside
// it the displacement departs from the chord between its ends by at most
// h^2 / 8 max |x''| (the error of linear interpolation), with
//   |x''| <= w^2 X + 2 zeta w |v| + |g|,  |v| <= |v1| + h max |x''|,
// X the largest |x| over the sub-step and |g| <= max(|a0|, |a1|) = G. Hence
//   X <= scale (e + shift (2 zeta w |v1| + G)),
// the factors below (with 0.1 % to spare for rounding): about 1.012 at 20
// sub-steps a period, against crestReach's 1.064.
struct ChordReach {
  double scale, shift, damping;  // damping: 2 zeta w
};

inline ChordReach chordReach(double w, double zeta, double h) {
  const double q = h * h / 8.0 / (1.0 - 2.0 * zeta * w * h);
  return {1.001 / (1.0 - q * w * w), q, 2.0 * zeta * w};
}

// Where, inside a sub-step, the displacement turns: its value and the time
// before the sub-step's end, as a fraction of the sub-step.
struct Crest {
  double value;
  double before;
};

// The displacement of the oscillator of circular frequency w and damping
// ratio zeta as a series in s about the end of a sub-step of length h, s in
// [-h, 0], from the state (x1, v1) there, the ground running from a0 to a1
// across it: coefficients of s^n up to the first term whose bound
// (w h)^n / n! is below 1e-17 (all kCrestTerms at w h = 2 pi / 20, fewer at
// longer periods). T is a double, or a lane vector of doubles for
// oscillators of one w, zeta and h (crest_lanes.h), with the same
// expressions.
template <class IsaTag, class T>
struct CrestSeries {
  size_t terms = 2;
  T c[kCrestTerms] = {};

  CrestSeries(double w, double zeta, double h, T x1, T v1, T a0, T a1) {
    const double wh = w * h;
    for (double bound = wh * wh / 2.0; terms < kCrestTerms && bound > 1e-17; ++terms)
      bound *= wh / static_cast<double>(terms + 1);
    c[0] = x1, c[1] = v1;
    const T g[2] = {a1, (a1 - a0) / h};
    for (size_t n = 0; n + 2 < terms; ++n) {
      const T force = n < 2 ? g[n] : T{} + 0.0;
      c[n + 2] = (-2.0 * zeta * w * static_cast<double>(n + 1) * c[n + 1] - w * w * c[n] - force) /
                 static_cast<double>((n + 2) * (n + 1));
    }
  }
  // Displacement, velocity and acceleration at s, by Horner's rule.
  T displacement(T s) const {
    T r = T{} + 0.0;
    for (size_t n = terms; n-- > 0;) r = r * s + c[n];
    return r;
  }
  T velocity(T s) const {
    T r = T{} + 0.0;
    for (size_t n = terms - 1; n >= 1; --n) r = r * s + static_cast<double>(n) * c[n];
    return r;
  }
  T acceleration(T s) const {
    T r = T{} + 0.0;
    for (size_t n = terms - 1; n >= 2; --n) r = r * s + static_cast<double>(n * (n - 1)) * c[n];
    return r;
  }
};

// The crest inside the sub-step of length h that ends in the state (x1, v1),
// of the oscillator of circular frequency w and damping ratio zeta, the
// ground running from a0 to a1 across it, whose velocity had the sign
// opposite to v1's at its start. The series is taken about the sub-step's
// end, s in [-h, 0], so that the state at its start is not needed.
template <class IsaTag>
Crest crestBefore(double w, double zeta, double h, double x1, double v1, double a0, double a1) {
  const CrestSeries<IsaTag, double> series(w, zeta, h, x1, v1, a0, a1);
  // The bracket [lo, hi]: the velocity has v1's sign at hi, the other at lo.
  double lo = -h, hi = 0.0;
  const bool endRising = v1 > 0.0;
  // From the end, the tangent's root; bisection when it falls outside.
  double s = series.c[2] != 0.0 ? -v1 / (2.0 * series.c[2]) : -0.5 * h;
  if (!(s > lo && s < hi)) s = -0.5 * h;
  constexpr int kMaxIterations = 40;
  for (int i = 0; i < kMaxIterations; ++i) {
    const double vs = series.velocity(s);
    if (vs == 0.0) break;
    if ((vs > 0.0) == endRising)
      hi = s;
    else
      lo = s;
    const double as = series.acceleration(s);
    double next = as != 0.0 ? s - vs / as : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    // An error d in s leaves x'' d^2 / 2 <= (w h)^2 (d / h)^2 |x| / 2 in
    // the crest: below rounding for d < 1e-8 h.
    const bool settled = std::fabs(next - s) <= 1e-8 * h;
    s = next;
    if (settled) break;
  }
  return {series.displacement(s), -s / h};
}

}  // namespace kernels
