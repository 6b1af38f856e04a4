#include "analysis/recurrence.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace analysis {
namespace {

struct Oscillator {
  double w;      // natural circular frequency, rad/s
  double zeta;   // damping ratio
  double sigma;  // decay rate zeta * w, 1/s
  double wd;     // damped circular frequency w * sqrt(1 - zeta^2), rad/s
};

// Exact state after one step of length h from (x0, v0), the ground
// acceleration running linearly from a0 to a1. The solution is a particular
// part x_p(s) = alpha + beta s, which absorbs the linear excitation, plus the
// damped free vibration exp(-sigma s) (C cos(wd s) + D sin(wd s)) fitted to
// the initial state.
OscillatorState exactStep(const Oscillator& o, double h, OscillatorState s0, double a0, double a1) {
  const double w2 = o.w * o.w;
  const double slope = (a1 - a0) / h;
  const double beta = -slope / w2;
  const double alpha = -a0 / w2 + 2.0 * o.zeta * slope / (w2 * o.w);
  const double c0 = s0.x - alpha;
  const double d0 = (s0.v + o.sigma * c0 - beta) / o.wd;
  const double e = std::exp(-o.sigma * h);
  const double cs = std::cos(o.wd * h);
  const double sn = std::sin(o.wd * h);
  return {e * (c0 * cs + d0 * sn) + alpha + beta * h,
          e * ((o.wd * d0 - o.sigma * c0) * cs - (o.sigma * d0 + o.wd * c0) * sn) + beta};
}

}  // namespace

kernels::StepMatrices stepMatrices(double period, double damping, double h) {
  if (!(period > 0.0) || !std::isfinite(period)) throw std::invalid_argument("period must be positive");
  if (!(damping >= 0.0 && damping < 1.0)) throw std::invalid_argument("damping must lie in [0, 1)");
  if (!(h > 0.0) || !std::isfinite(h)) throw std::invalid_argument("step length must be positive");
  const double w = 2.0 * std::numbers::pi / period;
  const Oscillator o{w, damping, damping * w, w * std::sqrt(1.0 - damping * damping)};

  // The step is linear in (x0, v0, a0, a1), so each column of A and B is the
  // exact step from one unit input. For long periods (w h << 1) the columns
  // of B are small differences of terms of order 1/w^2: about
  // log10(1 / (w h)^2) digits cancel, leaving some 11 significant digits at
  // w h = 0.006 (10 s at 0.01 s), ample for a spectrum.
  const OscillatorState x = exactStep(o, h, {1.0, 0.0}, 0.0, 0.0);
  const OscillatorState v = exactStep(o, h, {0.0, 1.0}, 0.0, 0.0);
  const OscillatorState g0 = exactStep(o, h, {}, 1.0, 0.0);
  const OscillatorState g1 = exactStep(o, h, {}, 0.0, 1.0);
  // The columns of B are the steps from a unit force, which is a unit ground
  // acceleration negated: exact.
  return {
      .a11 = x.x, .a21 = x.v, .a12 = v.x, .a22 = v.v, .b11 = -g0.x, .b21 = -g0.v, .b12 = -g1.x, .b22 = -g1.v};
}

}  // namespace analysis
