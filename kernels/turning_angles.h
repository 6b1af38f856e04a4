// The angles at which a pair's rotated velocity can change sign within one
// sub-step, so that the crest search visits those alone rather than all.
//
// Rotated to t, the velocities at the sub-step's ends are |u| cos(t - pu) and
// |v| cos(t - pv). Their product is
//   |u| |v| (cos(2t - pu - pv) + cos d) / 2,  d the angle between u and v,
// negative only on the arc of width d centred at (pu + pv) / 2 + 90 deg (and
// its image 180 deg on, the same rotated motion reversed). A velocity that
// turns little in a sub-step thus changes sign at a few angles only.
#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>

namespace kernels {

// Each function takes the instruction-set unit's tag, as the lane kernels
// do, so that a copy built for one unit is never shared with another.

// The table's angles are k step, k < count, step = 180 deg / count, each
// within 1e-9 rad; otherwise 0 and every angle is visited.
template <class IsaTag>
double evenAngleStep(const double* c, const double* s, size_t count) {
  if (count == 0) return 0.0;
  const double step = std::numbers::pi / static_cast<double>(count);
  for (size_t a = 0; a < count; ++a) {
    const double t = static_cast<double>(a) * step;
    if (!(std::fabs(c[a] - std::cos(t)) < 1e-9 && std::fabs(s[a] - std::sin(t)) < 1e-9)) return 0.0;
  }
  return step;
}

// atan2(y, x) within 2e-5 rad: the arc's margin, a step and a half, is
// thousands of times wider, so the libm call's exactness buys nothing. The
// ratio of the smaller to the larger magnitude, z in [0, 1], by the minimax
// polynomial of Abramowitz, M. and Stegun, I. A., 1964, "Handbook of
// Mathematical Functions", 4.4.49 (error about 1e-5), then the octant restored.
template <class IsaTag>
double roughAtan2(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double big = ax > ay ? ax : ay, small = ax > ay ? ay : ax;
  if (!(big > 0.0)) return 0.0;
  const double z = small / big, z2 = z * z;
  double r = z * (0.9998660 + z2 * (-0.3302995 + z2 * (0.1801410 + z2 * (-0.0851330 + z2 * 0.0208351))));
  if (ay > ax) r = 0.5 * std::numbers::pi - r;
  if (x < 0.0) r = std::numbers::pi - r;
  return y < 0.0 ? -r : r;
}

// The indices first..first + count - 1, taken modulo the table's count, of
// the angles whose rotated velocity may change sign: the arc widened by one
// and a half steps each side, far beyond the rounding of its end points.
struct AngleRun {
  long first;
  size_t count;
};

template <class IsaTag>
AngleRun turningAngles(double step, size_t angles, double u1, double u2, double v1, double v2) {
  const AngleRun every{0, angles};
  const double nu = std::sqrt(u1 * u1 + u2 * u2), nv = std::sqrt(v1 * v1 + v2 * v2);
  if (!(nu > 0.0 && nv > 0.0)) return {0, 0};  // a rotated velocity of zero: no change of sign
  const double cosine = (u1 * v1 + u2 * v2) / (nu * nv);
  // Nearly reversed, the bisector is ill-defined and the arc wide anyway.
  if (step == 0.0 || !(cosine > -0.9)) return every;
  // Half the width, d / 2 = asin(m / 2), m = |u / |u| - v / |v||, is below
  // tan(d / 2) = (m / 2) / sqrt(1 - m^2 / 4): 1 % over it at 18 deg.
  const double bx = u1 / nu + v1 / nv, by = u2 / nu + v2 / nv;
  const double mx = u1 / nu - v1 / nv, my = u2 / nu - v2 / nv;
  const double quarter = 0.25 * (mx * mx + my * my);  // (m / 2)^2
  const double centre = roughAtan2<IsaTag>(by, bx) + 0.5 * std::numbers::pi;
  const double half = std::sqrt(quarter / (1.0 - quarter)) + 1.5 * step;
  const double from = std::ceil((centre - half) / step), to = std::floor((centre + half) / step);
  if (!(to >= from)) return {0, 0};
  const auto count = static_cast<size_t>(to - from) + 1;
  return count >= angles ? every : AngleRun{static_cast<long>(from), count};
}

}  // namespace kernels
