// An oscillator's peak response when the ground stops at once after the
// record's last sample (a step to zero, then free vibration from the state
// there), computed independently of the analysis library's recurrence: the
// exact step of the oscillator under piecewise-linear excitation, as the
// exponential of the augmented system (x, v, a, da/dt) by its Taylor series
// (Moler and Van Loan 2003, method 1; the step is at most a twentieth of the
// period, so the series converges fast). The peak is sought at every
// sub-step and, where the velocity changes sign within one, at the crest
// between (Newton's iteration on the velocity, each trial time an exact step
// of its own), as the library seeks it, so that only the convention after
// the record differs.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>

#include "analysis/oscillator.h"

namespace testsupport {

using Matrix4 = std::array<std::array<double, 4>, 4>;

inline Matrix4 product(const Matrix4& a, const Matrix4& b) {
  Matrix4 c{};
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j)
      for (size_t k = 0; k < 4; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// exp(K h) for x'' + 2 xi w x' + w^2 x = -a, a' = s, s' = 0.
inline Matrix4 exactStep(double period, double damping, double h) {
  const double w = 2.0 * std::numbers::pi / period;
  const Matrix4 k = {
      {{0.0, 1.0, 0.0, 0.0}, {-w * w, -2.0 * damping * w, -1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}, {}}};
  Matrix4 kh{}, term{}, sum{};
  for (size_t i = 0; i < 4; ++i) {
    term[i][i] = sum[i][i] = 1.0;
    for (size_t j = 0; j < 4; ++j) kh[i][j] = k[i][j] * h;
  }
  for (int n = 1; n <= 30; ++n) {
    term = product(term, kh);
    for (size_t i = 0; i < 4; ++i)
      for (size_t j = 0; j < 4; ++j) {
        term[i][j] /= n;
        sum[i][j] += term[i][j];
      }
  }
  return sum;
}

using State4 = std::array<double, 4>;

inline State4 applied(const Matrix4& e, const State4& y) {
  State4 next{};
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) next[i] += e[i][j] * y[j];
  return next;
}

// |x| at the crest within a step of length h from y, where v changes sign.
inline double crestWithin(double period, double damping, double h, const State4& y) {
  const double w = 2.0 * std::numbers::pi / period;
  double lo = 0.0, hi = h;
  const bool rising = y[1] > 0.0;
  double tau = 0.5 * h;
  State4 at = y;
  for (int i = 0; i < 60; ++i) {
    at = applied(exactStep(period, damping, tau), y);
    ((at[1] > 0.0) == rising ? lo : hi) = tau;
    const double accel = -w * w * at[0] - 2.0 * damping * w * at[1] - at[2];
    double next = tau - at[1] / accel;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - tau) < 1e-13 * h) break;
    tau = next;
  }
  return std::fabs(at[0]);
}

// Peak |x| over the record and `tailPeriods` periods of free vibration after it.
inline double freeVibrationPeak(std::span<const double> acc, double dt, double period, double damping,
                                double tailPeriods = 3.0) {
  const int nsub = analysis::subStepsPerSample(dt, period);
  const double h = dt / nsub;
  const Matrix4 e = exactStep(period, damping, h);
  std::array<double, 4> y = {0.0, 0.0, acc.empty() ? 0.0 : acc[0], 0.0};
  double peak = 0.0;
  const auto advance = [&] {
    const State4 next = applied(e, y);
    if ((next[1] > 0.0) != (y[1] > 0.0) && next[1] != 0.0 && y[1] != 0.0 &&
        std::max(std::fabs(y[0]), std::fabs(next[0])) > 0.8 * peak)
      peak = std::max(peak, crestWithin(period, damping, h, y));
    y = next;
    peak = std::max(peak, std::fabs(y[0]));
  };
  for (size_t i = 0; i + 1 < acc.size(); ++i) {
    y[2] = acc[i];
    y[3] = (acc[i + 1] - acc[i]) / dt;
    for (int s = 0; s < nsub; ++s) advance();
  }
  y[2] = y[3] = 0.0;
  const auto tail = static_cast<long>(std::ceil(tailPeriods * period / h));
  for (long s = 0; s < tail; ++s) advance();
  return peak;
}

}  // namespace testsupport
