#include "groundsim/response.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "textio/math_checked.h"
#include "textio/numeric.h"
#include "textio/run_end.h"

namespace groundsim {
namespace {

constexpr double kTwoPi = 6.2831854820251465;              // 2 pi in single precision, widened
constexpr double kShortestPeriod = 0.0010000000474974513;  // 0.001 s in single precision, widened
constexpr double kTolerance = 9.999999747378752e-06;       // 0.00001 in single precision, widened
// Ground acceleration after the record: the oscillator vibrates freely.
constexpr double kNoGround = 0.0;

// Peak relative displacement (signed) of the oscillator with step matrices c,
// started at rest at the first sample, over sample intervals 1..last. The
// ground acceleration at sample i is g[i - 1] for i <= naccg and 0 beyond;
// the caller has checked that g holds every sample read.
//
// The time loop is split where the ground acceleration changes character
// (record, the interval falling to zero, the zero tail) so that no sample is
// looked up or compared inside the sub-step loops. Every part evaluates the
// same expressions in the same order, so the result does not depend on the
// split.
double peakDisplacement(const StepMatrices c, int32_t nsub, const double* g, int64_t naccg, int64_t last) {
  const double a11 = c.a11, a12 = c.a12, a21 = c.a21, a22 = c.a22;
  const double b11 = c.b11, b12 = c.b12, b21 = c.b21, b22 = c.b22;
  const double dnsub = static_cast<double>(nsub);
  double x = 0.0, v = 0.0, dmax = 0.0;

  auto subStep = [&](double a0, double a1) {
    const double xn = ((a11 * x + a12 * v) - b11 * a0) - b12 * a1;
    const double vn = ((a21 * x + a22 * v) - b21 * a0) - b22 * a1;
    // A tie keeps the earlier peak.
    if (std::fabs(xn) > std::fabs(dmax)) dmax = xn;
    x = xn;
    v = vn;
  };
  // One sample interval in which the ground acceleration runs linearly from g0 to g1.
  auto interval = [&](double g0, double g1) {
    const double da = (g1 - g0) / dnsub;
    for (int32_t s = 1; s <= nsub; ++s) {
      const double a0 = static_cast<double>(s - 1) * da + g0;
      const double a1 = static_cast<double>(s) * da + g0;
      subStep(a0, a1);
    }
  };

  // Intervals inside the record: both ends are samples.
  const int64_t recordLast = std::min(last, naccg - 1);
  for (int64_t m = 1; m <= recordLast; ++m) interval(g[m - 1], g[m]);

  // The interval from the last sample down to zero.
  if (naccg >= 1 && naccg <= last) interval(g[naccg - 1], kNoGround);

  // Free vibration. Both ends are zero, so da = +0.0 and every sub-step sees
  // a0 = a1 = +0.0 exactly: the intervals flatten into one run of sub-steps.
  const int64_t tailFirst = std::max<int64_t>(naccg + 1, 1);
  if (last >= tailFirst && nsub > 0) {
    const int64_t steps = (last - tailFirst + 1) * nsub;
    for (int64_t i = 0; i < steps; ++i) subStep(kNoGround, kNoGround);
  }
  return dmax;
}

}  // namespace

StepMatrices PCN04(double zeta, double w, double h) {
  textio::RoutineScope scope("PCN04");
  const double e = textio::mathExp(-zeta * w * h);
  const double wd = w * textio::mathSqrt(1.0 - zeta * zeta);
  const double sn = textio::mathSin(wd * h);
  const double cs = textio::mathCos(wd * h);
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
  o.wn = kTwoPi / o.t;
  // At least ten sub-steps per period, up to the tolerance.
  o.nsub = textio::toInt32((dt / (o.t / 10.0) + 1.0) - kTolerance);
  o.h = dt / static_cast<double>(o.nsub);
  // Two periods counted in sub-steps, run as sample intervals.
  o.ntail = textio::toInt32(o.t * 2.0 / o.h + kTolerance);
  return o;
}

void SPECT(ResponseSpectrum& rcal, const Array1<double, kMaxSamples>& accg, int naccg, double dt,
           const Array1<double, kMaxPeriods>& tper, int nper, const Array1<double, kMaxDamping>& damp,
           int ndc) {
  textio::RoutineScope scope("SPECT");
  for (int k = 1; k <= ndc; ++k) {
    for (int l = 1; l <= nper; ++l) {
      const OscillatorSteps o = oscillatorSteps(tper(l), dt);
      const StepMatrices c = PCN04(damp(k), o.wn, o.h);

      // The loop ends after interval naccg + ntail - 1; below two that end is
      // never reached and the run stops on the subscript range instead.
      const int64_t end = static_cast<int64_t>(naccg) + o.ntail;
      if (end < 2) textio::boundsExceeded();
      const int64_t last = end - 1;
      // Samples read: 1 .. min(naccg, last + 1).
      accg.requireRange(1, std::min<int64_t>(naccg, last + 1));

      rcal(k, l) = o.wn * peakDisplacement(c, o.nsub, accg.raw(), naccg, last);
    }
  }
}

}  // namespace groundsim
