// The bounds on a crest between a sub-step's ends against the motion itself:
// the oscillator's equation integrated finely across the sub-step (classical
// Runge-Kutta), the largest |x| on the way compared with chordReach's bound
// from the ends and with crestBefore's crest.
#include "kernels/crest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "kernels/crest_lanes.h"

namespace kernels {
namespace {

struct TestTag {};

struct Span {
  double x1, v1;  // the end state
  double top;     // largest |x| over the sub-step, ends included
};

// x'' = -2 zeta w x' - w^2 x - g(t), g running from a0 to a1 over [0, h],
// from (x0, v0).
Span integrate(double w, double zeta, double h, double x0, double v0, double a0, double a1) {
  constexpr int kSteps = 4000;
  const double dt = h / kSteps;
  const auto accel = [&](double t, double x, double v) {
    return -2.0 * zeta * w * v - w * w * x - (a0 + (a1 - a0) * t / h);
  };
  double x = x0, v = v0, top = std::fabs(x0);
  for (int i = 0; i < kSteps; ++i) {
    const double t = i * dt;
    const double k1x = v, k1v = accel(t, x, v);
    const double k2x = v + 0.5 * dt * k1v, k2v = accel(t + 0.5 * dt, x + 0.5 * dt * k1x, v + 0.5 * dt * k1v);
    const double k3x = v + 0.5 * dt * k2v, k3v = accel(t + 0.5 * dt, x + 0.5 * dt * k2x, v + 0.5 * dt * k2v);
    const double k4x = v + dt * k3v, k4v = accel(t + dt, x + dt * k3x, v + dt * k3v);
    x += dt / 6.0 * (k1x + 2.0 * k2x + 2.0 * k3x + k4x);
    v += dt / 6.0 * (k1v + 2.0 * k2v + 2.0 * k3v + k4v);
    top = std::fmax(top, std::fabs(x));
  }
  return {x, v, top};
}

double chordBound(double w, double zeta, double h, double x0, const Span& s, double a0, double a1) {
  const ChordReach r = chordReach(w, zeta, h);
  const double ends = std::fmax(std::fabs(x0), std::fabs(s.x1));
  return (ends + r.shift * (r.damping * std::fabs(s.v1) + std::fmax(std::fabs(a0), std::fabs(a1)))) * r.scale;
}

TEST(ChordReach, BoundsEveryCrestAndCrestBeforeFindsIt) {
  // Random starts and grounds, the ground from none to many times w^2 x, at
  // the coarsest sub-step (w h = 2 pi / 20) and finer ones, with and without
  // damping.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int crests = 0;
  for (double wh : {2.0 * std::numbers::pi / 20.0, 0.1, 0.01})
    for (double zeta : {0.0, 0.05, 0.3})
      for (double groundScale : {0.0, 1.0, 10.0})
        for (int trial = 0; trial < 200; ++trial) {
          const double w = 2.0 * std::numbers::pi, h = wh / w;
          const double x0 = unit(rng), v0 = w * unit(rng);
          const double a0 = groundScale * w * w * unit(rng), a1 = groundScale * w * w * unit(rng);
          const Span s = integrate(w, zeta, h, x0, v0, a0, a1);
          ASSERT_LE(s.top, chordBound(w, zeta, h, x0, s, a0, a1)) << wh << " " << zeta << " " << trial;
          if (!(v0 * s.v1 < 0.0)) continue;
          ++crests;
          const double crest = std::fabs(crestBefore<TestTag>(w, zeta, h, s.x1, s.v1, a0, a1).value);
          // The crest is the turn of x, the largest |x| where it exceeds the ends
          // (the fine steps read that low by up to (w dt)^2 / 8 of the amplitude).
          EXPECT_LE(crest, s.top * (1.0 + 1e-7)) << wh << " " << zeta << " " << trial;
          if (crest > std::fmax(std::fabs(x0), std::fabs(s.x1))) {
            EXPECT_NEAR(crest / s.top, 1.0, 1e-7) << wh << " " << zeta << " " << trial;
          }
        }
  EXPECT_GT(crests, 200);
}

TEST(ChordReach, IsTightForACrestMidwayAtTheCoarsestSubStep) {
  // Free undamped vibration x = cos(w t) over [-h / 2, h / 2]: both ends at
  // cos(w h / 2), the crest 1 between them; the bound exceeds it by little
  // more than its 0.1 % for rounding (crestReach, from one end, by 5 %).
  const double w = 2.0 * std::numbers::pi, h = 1.0 / 20.0;
  const double x0 = std::cos(w * h / 2.0), v0 = w * std::sin(w * h / 2.0);
  const Span s = integrate(w, 0.0, h, x0, v0, 0.0, 0.0);
  const double bound = chordBound(w, 0.0, h, x0, s, 0.0, 0.0);
  EXPECT_NEAR(s.top, 1.0, 1e-12);
  EXPECT_GE(bound, 1.0);
  EXPECT_LT(bound, 1.002);
  const CrestReach one = crestReach(w, 0.0, h);
  EXPECT_GT(one.scale * std::fabs(s.x1), 1.04);
}

TEST(CrestsBefore, EachLaneIsCrestBeforeBitForBit) {
  // Lanes of unrelated sub-steps, so that they settle after different
  // iteration counts: random ends and grounds, a zero velocity, a zero
  // second derivative at the end (x1 = g1 = 0: the tangent undefined), at
  // the coarsest sub-step, a fine one and a long period's.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  constexpr size_t kW = 2;  // the baseline's vector width
  for (double wh : {2.0 * std::numbers::pi / 20.0, 0.05, 1e-4})
    for (double zeta : {0.0, 0.05, 0.7})
      for (int trial = 0; trial < 100; ++trial) {
        const double w = 3.0, h = wh / w;
        double x[kW], v[kW], a0[kW], a1[kW], out[kW];
        for (size_t e = 0; e < kW; ++e)
          x[e] = unit(rng), v[e] = w * unit(rng), a0[e] = 5.0 * unit(rng), a1[e] = 5.0 * unit(rng);
        if (trial % 3 == 0) v[static_cast<size_t>(trial) % kW] = 0.0;
        if (trial % 5 == 0) x[kW - 1] = 0.0, a1[kW - 1] = 0.0;
        crestsBefore<TestTag, kW>(w, zeta, h, x, v, a0, a1, out);
        for (size_t e = 0; e < kW; ++e)
          ASSERT_EQ(out[e], crestBefore<TestTag>(w, zeta, h, x[e], v[e], a0[e], a1[e]).value)
              << wh << " " << zeta << " " << trial << " lane " << e;
      }
}

}  // namespace
}  // namespace kernels
