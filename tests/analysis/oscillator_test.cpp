#include "analysis/oscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "each_kernel_set.h"
#include "tests/support/free_vibration.h"

namespace {

using analysis::displacementHistory;
using analysis::peakResponse;
using analysis::subStepsPerSample;

constexpr double kPi = std::numbers::pi;

struct Oscillator {
  double period, damping;
  double w() const { return 2.0 * kPi / period; }
  double sigma() const { return damping * w(); }
  double wd() const { return w() * std::sqrt(1.0 - damping * damping); }
  double dampedPeriod() const { return 2.0 * kPi / wd(); }
};

std::string describe(const Oscillator& o) {
  return "T=" + std::to_string(o.period) + " zeta=" + std::to_string(o.damping);
}

struct State {
  double x, v;
};

// Closed forms of the oscillator x'' + 2 zeta w x' + w^2 x = -a(t) from rest.
// Step a(t) = a for t >= 0.
State stepResponse(const Oscillator& o, double a, double t) {
  const double e = std::exp(-o.sigma() * t);
  const double c = std::cos(o.wd() * t), s = std::sin(o.wd() * t);
  const double w2 = o.w() * o.w();
  return {-(a / w2) * (1.0 - e * (c + o.sigma() / o.wd() * s)), -(a / o.wd()) * e * s};
}

// Ramp a(t) = k t: the step response integrated over time (Duhamel), since
// the system is linear and time-invariant and the ramp is the step's integral.
double rampResponse(const Oscillator& o, double k, double t) {
  const double w2 = o.w() * o.w();
  const double s = o.sigma(), wd = o.wd();
  // Integral over [0, t] of exp(-s u) cos(wd u) and of exp(-s u) sin(wd u).
  const double e = std::exp(-s * t), c = std::cos(wd * t), sn = std::sin(wd * t);
  const double ic = (s - e * (s * c - wd * sn)) / (s * s + wd * wd);
  const double is = (wd - e * (s * sn + wd * c)) / (s * s + wd * wd);
  return -(k / w2) * (t - (ic + s / wd * is));
}

// Free vibration from (x0, v0) after time t.
State freeVibration(const Oscillator& o, State s0, double t) {
  const double e = std::exp(-o.sigma() * t);
  const double c = std::cos(o.wd() * t), s = std::sin(o.wd() * t);
  const double w2 = o.w() * o.w();
  return {e * (s0.x * c + (s0.v + o.sigma() * s0.x) / o.wd() * s),
          e * (s0.v * c - (o.sigma() * s0.v + w2 * s0.x) / o.wd() * s)};
}

double maxAbs(const std::vector<double>& v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The peaks run on the lane kernels: every test of them runs on each set.
class PeakResponse : public analysis_test::EachKernelSet {};
INSTANTIATE_TEST_SUITE_P(Kernels, PeakResponse, analysis_test::everyKernelSet(),
                         analysis_test::kernelSetName);

TEST(DisplacementHistory, StepAndRampMatchTheirClosedForms) {
  constexpr double kDt = 0.01;
  for (double period : {0.05, 0.5, 2.0, 10.0}) {
    for (double damping : {0.0, 0.05, 0.3, 0.9}) {
      const Oscillator o{period, damping};
      const size_t n = static_cast<size_t>(2.0 * o.dampedPeriod() / kDt) + 10;
      std::vector<double> step(n, 200.0), ramp(n);
      for (size_t i = 0; i < n; ++i) ramp[i] = 50.0 * static_cast<double>(i) * kDt;
      const std::vector<double> xs = displacementHistory(step, kDt, period, damping);
      const std::vector<double> xr = displacementHistory(ramp, kDt, period, damping);
      const double scaleStep = maxAbs(xs), scaleRamp = maxAbs(xr);
      for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * kDt;
        ASSERT_NEAR(xs[i], stepResponse(o, 200.0, t).x, 1e-9 * scaleStep) << describe(o) << " step t=" << t;
        ASSERT_NEAR(xr[i], rampResponse(o, 50.0, t), 1e-9 * scaleRamp) << describe(o) << " ramp t=" << t;
      }
    }
  }
}

TEST(DisplacementHistory, HarmonicSteadyStateAmplitude) {
  // a = A sin(W t): once the transient has died out, the amplitude is
  // A / sqrt((w^2 - W^2)^2 + (2 zeta w W)^2). The excitation is sampled 200
  // times a cycle, which lowers the amplitude by about 1e-4.
  constexpr double kA = 100.0;
  for (double period : {0.3, 1.0, 3.0}) {
    for (double damping : {0.02, 0.05, 0.2}) {
      for (double ratio : {0.5, 1.0, 2.0}) {
        const Oscillator o{period, damping};
        const double forcing = ratio * o.w();
        const double forcingPeriod = 2.0 * kPi / forcing;
        const double dt = std::min(period, forcingPeriod) / 200.0;
        const double settle = 30.0 / o.sigma() + 5.0 * forcingPeriod;  // transient below exp(-30)
        const size_t n = static_cast<size_t>(settle / dt);
        std::vector<double> acc(n);
        for (size_t i = 0; i < n; ++i) acc[i] = kA * std::sin(forcing * static_cast<double>(i) * dt);
        const std::vector<double> x = displacementHistory(acc, dt, period, damping);
        const size_t last = static_cast<size_t>(3.0 * forcingPeriod / dt);
        double amplitude = 0.0;
        for (size_t i = n - last; i < n; ++i) amplitude = std::max(amplitude, std::fabs(x[i]));
        const double w2 = o.w() * o.w();
        const double expected = kA / std::hypot(w2 - forcing * forcing, 2.0 * damping * o.w() * forcing);
        EXPECT_NEAR(amplitude / expected, 1.0, 3e-4) << describe(o) << " ratio " << ratio;
      }
    }
  }
}

TEST_P(PeakResponse, StepOvershootAndItsTime) {
  // The step response peaks at Td / 2 at (a / w^2) (1 + exp(-zeta pi /
  // sqrt(1 - zeta^2))). The sample interval is Td / 80, so the peak falls
  // on sample 40; the record ends at 0.75 Td, before anything larger.
  constexpr double kA = 300.0;
  for (double period : {0.1, 1.0, 4.0}) {
    for (double damping : {0.0, 0.02, 0.05, 0.2, 0.5}) {
      const Oscillator o{period, damping};
      const double dt = o.dampedPeriod() / 80.0;
      const std::vector<double> acc(61, kA);
      const analysis::OscillatorPeak p = peakResponse(acc, dt, period, damping);
      const double overshoot = 1.0 + std::exp(-damping * kPi / std::sqrt(1.0 - damping * damping));
      EXPECT_NEAR(p.sd / (kA / (o.w() * o.w()) * overshoot), 1.0, 1e-9) << describe(o);
      EXPECT_NEAR(p.time, o.dampedPeriod() / 2.0, 1e-9 * period) << describe(o);
      EXPECT_EQ(p.sign, -1) << describe(o);
    }
  }
}

TEST_P(PeakResponse, SubStepsFindAPeakBetweenSamples) {
  // Undamped step response of a 0.05 s oscillator sampled at 0.01 s: the
  // peak 2 a / w^2 at 0.025 s lies between samples, where the samples alone
  // would see only (1 - cos(0.8 pi)) a / w^2 = 1.81 a / w^2. The record ends
  // at 0.04 s; the free vibration after it stays below 1.2 a / w^2.
  const Oscillator o{0.05, 0.0};
  const std::vector<double> acc(5, 1.0);
  const analysis::OscillatorPeak p = peakResponse(acc, 0.01, o.period, o.damping);
  EXPECT_NEAR(p.sd * o.w() * o.w(), 2.0, 1e-9);
  EXPECT_NEAR(p.time, 0.025, 1e-12);
}

// A pulse over two samples, then 3 s at rest, on an oscillator of 20 dt:
// the free vibration's first crest dominates, and as the pulse's weight
// moves from one sample to the other the crest moves through a whole sample
// interval, where the samples alone read up to 1 - cos(pi / 20) = 1.2 % low.
// The peak is that of the exact response, as an independent exact step (a
// matrix exponential, its own crest search) finds it.
TEST_P(PeakResponse, CrestBetweenSubStepsIsTheExactPeak) {
  constexpr double kDt = 0.01, kPeriod = 0.2;
  ASSERT_EQ(subStepsPerSample(kDt, kPeriod), 1);
  double worstSampled = 1.0;
  for (double damping : {0.02, 0.05}) {
    for (int i = 0; i <= 20; ++i) {
      const double share = 0.05 * i;
      std::vector<double> acc(301, 0.0);
      acc[1] = 100.0 * (1.0 - share), acc[2] = 100.0 * share;
      const analysis::OscillatorPeak p = peakResponse(acc, kDt, kPeriod, damping);
      const double reference = testsupport::freeVibrationPeak(acc, kDt, kPeriod, damping);
      EXPECT_NEAR(p.sd / reference, 1.0, 1e-9) << describe({kPeriod, damping}) << " share " << share;
      const std::vector<double> x = displacementHistory(acc, kDt, kPeriod, damping);
      worstSampled = std::min(worstSampled, maxAbs(x) / p.sd);
    }
  }
  EXPECT_LT(worstSampled, 0.99) << "no case where the samples alone read 1 % low";
}

TEST(SubStepsPerSample, FewestKeepingEachAtMostATwentiethOfThePeriod) {
  struct Case {
    double dt, period;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{0.01, 1.0, 1},
                                         {0.01, 0.2, 1},  // exactly T / 20
                                         {0.01, 0.1, 2},
                                         {0.01, 0.05, 4},
                                         {0.01, 0.03, 7},
                                         {0.02, 0.001, 400},
                                         {0.005, 0.0999, 2}}) {
    const int n = subStepsPerSample(c.dt, c.period);
    EXPECT_EQ(n, c.expected) << c.dt << " " << c.period;
  }
}

TEST_P(PeakResponse, PeakInTheFreeVibrationAfterTheRecord) {
  // A 4 s oscillator loaded for 0.5 s keeps moving towards its peak long
  // after the load ends (undamped: 2 (a / w^2) sin(pi / 8) at 1.25 s). The
  // reference is the closed-form free vibration from the state at the end
  // of the load, searched on a grid 400 times finer than the sub-steps.
  constexpr double kA = 100.0, kDt = 0.01, kEnd = 0.5;
  const std::vector<double> acc(51, kA);
  for (double damping : {0.0, 0.001, 0.05, 0.2}) {
    const Oscillator o{4.0, damping};
    const State atEnd = stepResponse(o, kA, kEnd);
    double sd = 0.0, time = 0.0;
    const double fine = kDt / 400.0;
    for (double t = 0.0; t < 2.0 * o.dampedPeriod(); t += fine) {
      const double x = std::fabs(freeVibration(o, atEnd, t).x);
      if (x > sd * (1.0 + 1e-12)) sd = x, time = kEnd + t;  // undamped crests tie: keep the first
    }
    const analysis::OscillatorPeak p = peakResponse(acc, kDt, o.period, damping);
    EXPECT_GT(p.time, kEnd) << describe(o);
    EXPECT_NEAR(p.sd / sd, 1.0, 1e-8) << describe(o);  // the crest between sub-steps
    EXPECT_NEAR(p.time, time, 2.0 * fine) << describe(o);
    EXPECT_EQ(p.sign, -1) << describe(o);
  }
}

// Fourth-order Runge-Kutta on a grid `refine` times finer than the
// sub-steps, the excitation linear within each sample interval: an
// independent integration of the same problem. Returns x after each
// sub-step, through the record and then `tailSubSteps` sub-steps of free
// vibration; finest, if given, receives the largest |x| at every step of the
// finer grid.
std::vector<double> rungeKutta(const std::vector<double>& acc, double dt, const Oscillator& o, int nsub,
                               int refine, int64_t tailSubSteps, double* finest = nullptr) {
  const double w2 = o.w() * o.w(), c = 2.0 * o.sigma();
  const double hf = dt / nsub / refine;
  const int per = nsub * refine;
  std::vector<double> out;
  double x = 0.0, v = 0.0;
  auto run = [&](double g0, double g1, int steps) {
    for (int j = 0; j < steps; ++j) {
      auto ground = [&](double tau) { return g0 + (g1 - g0) * tau / (hf * per); };
      const double t0 = j * hf;
      auto f = [&](double tau, double xx, double vv, double& dx, double& dv) {
        dx = vv;
        dv = -ground(tau) - c * vv - w2 * xx;
      };
      double k1x, k1v, k2x, k2v, k3x, k3v, k4x, k4v;
      f(t0, x, v, k1x, k1v);
      f(t0 + hf / 2, x + hf / 2 * k1x, v + hf / 2 * k1v, k2x, k2v);
      f(t0 + hf / 2, x + hf / 2 * k2x, v + hf / 2 * k2v, k3x, k3v);
      f(t0 + hf, x + hf * k3x, v + hf * k3v, k4x, k4v);
      x += hf / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
      v += hf / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
      if ((j + 1) % refine == 0) out.push_back(x);
      if (finest != nullptr) *finest = std::max(*finest, std::fabs(x));
    }
  };
  for (size_t i = 0; i + 1 < acc.size(); ++i) run(acc[i], acc[i + 1], per);
  for (int64_t m = 0; m < tailSubSteps; ++m) run(0.0, 0.0, refine);
  return out;
}

TEST_P(PeakResponse, AgreesWithFineRungeKuttaOnARandomRecord) {
  constexpr double kDt = 0.01;
  std::vector<double> acc(600);
  uint32_t state = 12345u;  // a small linear congruential generator, values in [-300, 300)
  for (double& a : acc) {
    state = state * 1664525u + 1013904223u;
    a = 600.0 * (static_cast<double>(state) / 4294967296.0 - 0.5);
  }
  for (double period : {0.05, 0.3, 1.0, 5.0}) {
    for (double damping : {0.0, 0.02, 0.05, 0.3}) {
      const Oscillator o{period, damping};
      const int nsub = subStepsPerSample(kDt, period);
      const double h = kDt / nsub;
      // Undamped, the search runs two periods of free vibration; damped, the
      // reference runs ten, which must find nothing larger.
      const double tail = (damping == 0.0 ? 2.0 : 10.0) * o.dampedPeriod();
      // The peak between the reference's steps of T / 5000 and more reads
      // low by at most (2 pi / 5000)^2 / 8 = 2e-7.
      double reference = 0.0;
      const std::vector<double> rk =
          rungeKutta(acc, kDt, o, nsub, 256, static_cast<int64_t>(std::ceil(tail / h)), &reference);

      const analysis::OscillatorPeak p = peakResponse(acc, kDt, period, damping);
      EXPECT_NEAR(p.sd / reference, 1.0, 1e-6) << describe(o);

      const std::vector<double> x = displacementHistory(acc, kDt, period, damping);
      for (size_t i = 1; i < acc.size(); ++i)
        ASSERT_NEAR(x[i], rk[i * static_cast<size_t>(nsub) - 1], 1e-6 * reference)
            << describe(o) << " i=" << i;
    }
  }
}

TEST_P(PeakResponse, HistoryAndPeakFollowOneRecurrence) {
  // One sub-step per sample (periods of 20 dt and more) and a record ending
  // in a long quiet stretch, so that the history's samples are the
  // recurrence's sub-steps: the peak is the history's largest |x| bit for bit
  // when it lies at a sample, and otherwise a crest between samples, above
  // every sample and with the sign of the sample nearest to it. That sample
  // lies within dt / 2 of the crest, where v = 0, so it is lower by at most
  // about |x''| (dt / 2)^2 / 2 <= (w^2 sd + max |a|) dt^2 / 8.
  constexpr double kDt = 0.01;
  std::vector<double> acc(3000, 0.0);
  uint32_t state = 777u;  // values in [-300, 300) for the first 8 s
  for (size_t i = 0; i < 800; ++i) {
    state = state * 1664525u + 1013904223u;
    acc[i] = 600.0 * (static_cast<double>(state) / 4294967296.0 - 0.5);
  }
  for (double period : {0.2, 0.7, 2.5}) {
    for (double damping : {0.02, 0.05, 0.3}) {
      const Oscillator o{period, damping};
      ASSERT_EQ(subStepsPerSample(kDt, period), 1);
      const std::vector<double> x = displacementHistory(acc, kDt, period, damping);
      size_t at = 0;
      for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[at])) at = i;
      const analysis::OscillatorPeak p = peakResponse(acc, kDt, period, damping);
      const auto nearest = static_cast<size_t>(std::llround(p.time / kDt));
      ASSERT_LT(nearest, x.size()) << describe(o);
      EXPECT_EQ(p.sign, x[nearest] < 0.0 ? -1 : 1) << describe(o);
      if (p.time == static_cast<double>(nearest) * kDt) {
        EXPECT_EQ(nearest, at) << describe(o);
        EXPECT_EQ(std::bit_cast<uint64_t>(p.sd), std::bit_cast<uint64_t>(std::fabs(x[at]))) << describe(o);
      } else {
        EXPECT_GT(p.sd, std::fabs(x[at])) << describe(o);
        const double drop = (o.w() * o.w() * p.sd + 300.0) * kDt * kDt / 8.0;
        EXPECT_LT(p.sd - 1.01 * drop, std::fabs(x[nearest])) << describe(o);
      }
    }
  }
}

TEST_P(PeakResponse, EmptyRecordAndBadArguments) {
  const analysis::OscillatorPeak p = peakResponse({}, 0.01, 1.0, 0.05);
  EXPECT_EQ(p.sd, 0.0);
  EXPECT_EQ(p.time, 0.0);

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double dt, period, damping;
  };
  const std::vector<double> acc(10, 1.0);
  for (const Case& c : std::vector<Case>{{0.0, 1.0, 0.05},
                                         {-0.01, 1.0, 0.05},
                                         {kNaN, 1.0, 0.05},
                                         {0.01, 0.0, 0.05},
                                         {0.01, -1.0, 0.05},
                                         {0.01, kInf, 0.05},
                                         {0.01, 1.0, -0.01},
                                         {0.01, 1.0, 1.0},
                                         {0.01, 1.0, kNaN}}) {
    EXPECT_THROW(peakResponse(acc, c.dt, c.period, c.damping), std::invalid_argument)
        << c.dt << " " << c.period << " " << c.damping;
    EXPECT_THROW(displacementHistory(acc, c.dt, c.period, c.damping), std::invalid_argument);
  }
}

}  // namespace
