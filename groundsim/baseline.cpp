#include "groundsim/baseline.h"

#include <cmath>

#include "runtime/run_end.h"

namespace groundsim {

// The velocity v (rectangle rule) is fitted at the mid-times tau by
// c0 tau + c1 tau^2/2 + c2 tau^3/3; the integers below are the inverse of the
// normal equations of that fit on [0, T].
BaselineFit fitBaseline(const MotionProblem& p, const MotionState& s) {
  const double dt = p.dt;
  double tau = -(dt * 0.5);
  double v = 0.0;
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  s.accg.requireRange(1, s.naccg);
  const double* acc = s.accg.raw();
  for (int n = 1; n <= s.naccg; ++n) {
    v = dt * acc[n - 1] + v;
    tau = tau + dt;
    s1 = v * tau + s1;
    s2 = (v * tau) * tau + s2;
    s3 = ((v * tau) * tau) * tau + s3;
  }
  const double t = tau;
  const double i1 = (s1 * dt) / ((t * t) * t);
  const double i2 = (s2 * dt) / (((t * t) * t) * t);
  const double i3 = (s3 * dt) / ((((t * t) * t) * t) * t);
  BaselineFit fit;
  fit.c0 = i3 * 630.0 + (i1 * 300.0 - i2 * 900.0);
  fit.c1 = ((-(i1 * 1800.0) + i2 * 5760.0) - i3 * 4200.0) / t;
  fit.c2 = (i3 * 4725.0 + (i1 * 1890.0 - i2 * 6300.0)) / (t * t);
  return fit;
}

void correctBaseline(const MotionProblem& p, MotionState& s) {
  runtime::RoutineScope scope("correctBaseline");
  const BaselineFit fit = fitBaseline(p, s);
  double* acc = s.accg.raw();
  for (int n = 1; n <= s.naccg; ++n) {
    const double t = static_cast<double>(n - 1) * p.dt;
    acc[n - 1] = ((acc[n - 1] - fit.c0) - fit.c1 * t) - (fit.c2 * t) * t;
  }
}

void scaleToPeak(const MotionProblem& p, MotionState& s) {
  runtime::RoutineScope scope("scaleToPeak");
  // An empty record has no peak, and an all-zero one has nothing to scale.
  if (s.naccg <= 0) return;
  s.accg.requireRange(1, s.naccg);
  double* acc = s.accg.raw();
  double peak = std::fabs(acc[0]);
  int k = 1;
  for (int n = 2; n <= s.naccg; ++n) {
    if (std::fabs(acc[n - 1]) > peak) {
      peak = std::fabs(acc[n - 1]);
      k = n;
    }
  }
  if (peak == 0.0) return;
  const double r = std::fabs(peak / p.pga);
  if (r > 1.0) {
    for (int n = 1; n <= s.naccg; ++n) {
      if (std::fabs(acc[n - 1]) - p.pga > 0.0) acc[n - 1] = acc[n - 1] / r;
    }
  } else {
    acc[k - 1] = acc[k - 1] / r;
  }
}

}  // namespace groundsim
