#include "groundsim/response.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

#include "kernels/dispatch.h"
#include "runtime/math_checked.h"
#include "runtime/numeric.h"
#include "runtime/run_end.h"
#include "runtime/work_limit.h"

namespace groundsim {
namespace {

constexpr double kTwoPiSingle = static_cast<double>(2.0f * std::numbers::pi_v<float>);
constexpr double kShortestPeriod = static_cast<double>(0.001f);  // s
constexpr double kTolerance = static_cast<double>(0.00001f);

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
  const kernels::Ground ground{accg.raw(), naccg};
  // One damping value at a time: every check of its oscillators, in order,
  // then their time loops side by side, which cannot fail.
  std::array<kernels::Oscillator, kMaxPeriods> osc;
  std::array<kernels::Peak, kMaxPeriods> peaks;
  std::array<double, kMaxPeriods> wn;
  for (int k = 1; k <= ndc; ++k) {
    for (int l = 1; l <= nper; ++l) {
      const OscillatorSteps o = oscillatorSteps(tper(l), dt);
      const StepMatrices m = PCN04(damp(k), o.wn, o.h);
      // The loop ends after interval naccg + ntail - 1; below two that end
      // is never reached and the run stops on the subscript range instead.
      const int64_t end = static_cast<int64_t>(naccg) + o.ntail;
      if (end < 2) runtime::boundsExceeded();
      const int64_t last = end - 1;
      // Samples read: 1 .. min(naccg, last + 1).
      accg.requireRange(1, std::min<int64_t>(naccg, last + 1));
      runtime::chargeWork(static_cast<uint64_t>(last) * static_cast<uint64_t>(std::max(o.nsub, 1)));
      const auto i = static_cast<size_t>(l - 1);
      osc[i] = {m, o.nsub, last};
      wn[i] = o.wn;
    }
    // The periods ascend, so oscillators of one sub-step count follow one
    // another and share lanes.
    const auto n = static_cast<size_t>(std::max(nper, 0));
    kernels::peakResponses(ground, std::span(osc.data(), n), std::span(peaks.data(), n),
                           kernels::PeakDetail::value);
    for (int l = 1; l <= nper; ++l)
      rcal(k, l) = wn[static_cast<size_t>(l - 1)] * peaks[static_cast<size_t>(l - 1)].value;
  }
}

}  // namespace groundsim
