#include "groundsim/response.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "runtime/math_checked.h"
#include "runtime/numeric.h"
#include "runtime/run_end.h"
#include "runtime/work_limit.h"

namespace groundsim {
namespace {

constexpr double kTwoPiSingle = static_cast<double>(2.0f * std::numbers::pi_v<float>);
constexpr double kShortestPeriod = static_cast<double>(0.001f);  // s
constexpr double kTolerance = static_cast<double>(0.00001f);
// Ground acceleration after the record: the oscillator vibrates freely.
constexpr double kNoGround = 0.0;

// Oscillators integrated side by side. Each lane is one oscillator with its
// own matrices and state; the lanes share the ground acceleration and the
// sub-step count. The recurrence is a chain of dependent operations, so one
// oscillator alone leaves the processor waiting; independent lanes fill
// those waits. Every lane evaluates exactly the expressions of a lone
// oscillator, in the same order, so its result does not depend on its
// neighbours.
template <int N>
struct Lanes {
  static constexpr size_t kSize = static_cast<size_t>(N);
  double a11[kSize], a12[kSize], a21[kSize], a22[kSize];
  double b11[kSize], b12[kSize], b21[kSize], b22[kSize];
  double x[kSize], v[kSize], dmax[kSize];
};

constexpr int kLanes = 8;

template <int N>
inline void setLane(Lanes<N>& s, int j, const StepMatrices& c) {
  s.a11[j] = c.a11, s.a12[j] = c.a12, s.a21[j] = c.a21, s.a22[j] = c.a22;
  s.b11[j] = c.b11, s.b12[j] = c.b12, s.b21[j] = c.b21, s.b22[j] = c.b22;
  s.x[j] = 0.0, s.v[j] = 0.0, s.dmax[j] = 0.0;
}

template <int N>
inline void subStep(Lanes<N>& s, double a0, double a1) {
  // Kept a loop, not unrolled into scalars, so that the compiler processes
  // the lanes as vectors; each vector element rounds exactly as a scalar.
#pragma GCC unroll 1
  for (int j = 0; j < N; ++j) {
    const double xn = ((s.a11[j] * s.x[j] + s.a12[j] * s.v[j]) - s.b11[j] * a0) - s.b12[j] * a1;
    const double vn = ((s.a21[j] * s.x[j] + s.a22[j] * s.v[j]) - s.b21[j] * a0) - s.b22[j] * a1;
    // The peak keeps its sign; a tie keeps the earlier one.
    s.dmax[j] = std::fabs(xn) > std::fabs(s.dmax[j]) ? xn : s.dmax[j];
    s.x[j] = xn;
    s.v[j] = vn;
  }
}

// One sample interval in which the ground acceleration runs linearly from g0 to g1.
template <int N>
inline void interval(Lanes<N>& s, int32_t nsub, double g0, double g1) {
  const double da = (g1 - g0) / static_cast<double>(nsub);
  for (int32_t k = 1; k <= nsub; ++k) {
    const double a0 = static_cast<double>(k - 1) * da + g0;
    const double a1 = static_cast<double>(k) * da + g0;
    subStep(s, a0, a1);
  }
}

// Advances the lanes over sample intervals first..last. The ground
// acceleration at sample i is g[i - 1] for i <= naccg and 0 beyond; the
// caller has checked that g holds every sample read.
//
// The intervals are split where the ground acceleration changes character
// (record, the interval falling to zero, the zero tail) so that no sample is
// looked up or compared inside the sub-step loops. Every part evaluates the
// same expressions, so the result does not depend on the split.
template <int N>
void advance(Lanes<N>& s, int32_t nsub, const double* g, int64_t naccg, int64_t first, int64_t last) {
  // Intervals inside the record: both ends are samples.
  const int64_t recordLast = std::min(last, naccg - 1);
  for (int64_t m = first; m <= recordLast; ++m) interval(s, nsub, g[m - 1], g[m]);

  // The interval from the last sample down to zero.
  if (naccg >= 1 && naccg >= first && naccg <= last) interval(s, nsub, g[naccg - 1], kNoGround);

  // Free vibration. Both ends are zero, so da = +0.0 and every sub-step sees
  // a0 = a1 = +0.0 exactly: the intervals flatten into one run of sub-steps.
  const int64_t tailFirst = std::max({first, naccg + 1, int64_t{1}});
  if (last >= tailFirst && nsub > 0) {
    const int64_t steps = (last - tailFirst + 1) * nsub;
    for (int64_t i = 0; i < steps; ++i) subStep(s, kNoGround, kNoGround);
  }
}

// An oscillator whose matrices and loop length are known and whose time loop waits to run.
struct Pending {
  int k, l;
  double wn;
  StepMatrices c;
  int64_t last;  // last sample interval of its time loop
};

// Runs a group of oscillators with the same sub-step count side by side
// while all of them are in their time loops, then finishes each alone, and
// writes their spectrum values.
void runGroup(ResponseSpectrum& rcal, const Pending* group, int n, int32_t nsub, const double* g,
              int64_t naccg) {
  if (n == 0) return;
  Lanes<kLanes> lanes;
  int64_t common = group[0].last;
  for (int j = 0; j < kLanes; ++j) {
    // Idle lanes repeat the first oscillator; their results are dropped.
    const Pending& p = group[j < n ? j : 0];
    setLane(lanes, j, p.c);
    if (j < n) common = std::min(common, p.last);
  }
  if (n > 1)
    advance(lanes, nsub, g, naccg, 1, common);
  else
    common = 0;

  for (int j = 0; j < n; ++j) {
    const Pending& p = group[j];
    Lanes<1> one;
    setLane(one, 0, p.c);
    one.x[0] = lanes.x[j], one.v[0] = lanes.v[j], one.dmax[0] = lanes.dmax[j];
    if (p.last > common) advance(one, nsub, g, naccg, common + 1, p.last);
    rcal(p.k, p.l) = p.wn * one.dmax[0];
  }
}

}  // namespace

StepMatrices PCN04(double zeta, double w, double h) {
  runtime::RoutineScope scope("PCN04");
  const double e = runtime::mathExp(-zeta * w * h);
  const double wd = w * runtime::mathSqrt(1.0 - zeta * zeta);
  const double sn = runtime::mathSin(wd * h);
  const double cs = runtime::mathCos(wd * h);
  const double w2 = w * w;
  const double f = e * (wd * sn + zeta * w * cs);
  const double p = (2.0 * zeta * zeta - 1.0) / w2;
  const double q = 2.0 * zeta / (w2 * w);

  StepMatrices m;
  m.a11 = e * (zeta * w * sn / wd + cs);
  m.a12 = e * sn / wd;
  m.a21 = -e * w2 * sn / wd;
  m.a22 = e * (cs - zeta * w * sn / wd);
  m.b11 = (q - p * e * sn / wd - q * e * cs) / h - (zeta / w) * e * sn / wd - e * cs / w2;
  m.b12 = (p * e * sn / wd + q * e * cs - q) / h + 1.0 / w2;
  m.b21 = (-p * m.a22 + q * f - 1.0 / w2) / h - (zeta / w) * m.a22 + f / w2;
  m.b22 = (p * m.a22 - q * f + 1.0 / w2) / h;
  return m;
}

OscillatorSteps oscillatorSteps(double period, double dt) {
  OscillatorSteps o;
  o.t = period < kShortestPeriod ? kShortestPeriod : period;
  o.wn = kTwoPiSingle / o.t;
  // At least ten sub-steps per period, up to the tolerance.
  o.nsub = runtime::toInt32((dt / (o.t / 10.0) + 1.0) - kTolerance);
  o.h = dt / static_cast<double>(o.nsub);
  // Two periods counted in sub-steps, run as sample intervals.
  o.ntail = runtime::toInt32(o.t * 2.0 / o.h + kTolerance);
  return o;
}

void SPECT(ResponseSpectrum& rcal, const Array1<double, kMaxSamples>& accg, int naccg, double dt,
           const Array1<double, kMaxPeriods>& tper, int nper, const Array1<double, kMaxDamping>& damp,
           int ndc) {
  runtime::RoutineScope scope("SPECT");
  const double* g = accg.raw();
  Pending group[kLanes];
  int n = 0;
  int32_t groupNsub = 0;

  for (int k = 1; k <= ndc; ++k) {
    for (int l = 1; l <= nper; ++l) {
      Pending p;
      const OscillatorSteps o = oscillatorSteps(tper(l), dt);
      p.c = PCN04(damp(k), o.wn, o.h);
      // The loop ends after interval naccg + ntail - 1; below two that end
      // is never reached and the run stops on the subscript range instead.
      const int64_t end = static_cast<int64_t>(naccg) + o.ntail;
      if (end < 2) runtime::boundsExceeded();
      p.last = end - 1;
      // Samples read: 1 .. min(naccg, last + 1).
      accg.requireRange(1, std::min<int64_t>(naccg, p.last + 1));
      runtime::chargeWork(static_cast<uint64_t>(p.last) * static_cast<uint64_t>(std::max(o.nsub, 1)));
      p.k = k, p.l = l, p.wn = o.wn;

      if (n == kLanes || (n > 0 && o.nsub != groupNsub)) {
        runGroup(rcal, group, n, groupNsub, g, naccg);
        n = 0;
      }
      groupNsub = o.nsub;
      group[n++] = p;
    }
  }
  runGroup(rcal, group, n, groupNsub, g, naccg);
}

}  // namespace groundsim
