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

// atan2(y, x) within 2e-5 rad: the arc's margin, a quarter step, is some
// 200 times wider, so the libm call's exactness buys nothing. The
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
// the angles whose rotated velocity may change sign: the arc widened by a
// quarter step each side (4e-3 rad at 180 angles), far beyond roughAtan2's
// error and the rounding of its end points.
struct AngleRun {
  long first;
  size_t count;
};
// That widening each side, in steps.
inline constexpr double kWiden = 0.25;

// The run from the velocities' directions at the sub-step's ends, pu =
// atan2(u2, u1) and pv (roughAtan2's, so that a direction shared by two
// sub-steps is computed once): the arc of width d runs from pu + 90 deg to
// pv + 90 deg, pv taken within 180 deg of pu.
template <class IsaTag>
AngleRun turningAnglesBetween(double step, size_t angles, double pu, double pv) {
  const AngleRun every{0, angles};
  constexpr double kPi = std::numbers::pi;
  double d = pv - pu;
  d = d > kPi ? d - 2.0 * kPi : (d < -kPi ? d + 2.0 * kPi : d);
  // Nearly reversed (beyond 153 deg), the bisector is ill-defined and the
  // arc wide anyway.
  if (step == 0.0 || !(std::fabs(d) < 0.85 * kPi)) return every;
  const double low = (d < 0.0 ? pu + d : pu) + 0.5 * kPi, high = (d < 0.0 ? pu : pu + d) + 0.5 * kPi;
  const double from = std::ceil((low - kWiden * step) / step), to = std::floor((high + kWiden * step) / step);
  if (!(to >= from)) return {0, 0};
  const auto count = static_cast<size_t>(to - from) + 1;
  return count >= angles ? every : AngleRun{static_cast<long>(from), count};
}

// The run from the velocities themselves, u at the sub-step's start and v
// at its end; none where either is zero.
template <class IsaTag>
AngleRun turningAngles(double step, size_t angles, double u1, double u2, double v1, double v2) {
  if ((u1 == 0.0 && u2 == 0.0) || (v1 == 0.0 && v2 == 0.0)) return {0, 0};  // a rotated velocity of zero
  return turningAnglesBetween<IsaTag>(step, angles, roughAtan2<IsaTag>(u2, u1), roughAtan2<IsaTag>(v2, v1));
}

}  // namespace kernels
