#include "analysis/peak_sensitivity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/oscillator.h"
#include "analysis/recurrence.h"
#include "kernels/dispatch.h"

namespace analysis {
namespace {

// Where peakResponse reports a peak at `time`: in sub-step `step` (from 1;
// record sub-steps count whole intervals, free vibration counts on from the
// end), `into` seconds after its start. A peak at a sub-step's end has into =
// h; one between sub-steps (peak_responses.cpp) less.
struct PeakPosition {
  int64_t step;
  double into;
};

PeakPosition peakPosition(size_t samples, double dt, int nsub, double time) {
  // Closer to a sub-step's end than this fraction of it is at that end.
  constexpr double kAtEnd = 1e-9;
  const double h = dt / nsub;
  const double recordEnd = static_cast<double>(samples - 1) * dt;
  const int64_t recordSteps = static_cast<int64_t>(samples - 1) * nsub;
  const bool inRecord = time <= recordEnd;
  const double u = inRecord ? time / h : (time - recordEnd) / h;
  const int64_t base = inRecord ? 0 : recordSteps;
  const double nearest = std::round(u);
  if (std::fabs(u - nearest) <= kAtEnd) {
    const auto step = base + static_cast<int64_t>(nearest);
    return {inRecord ? std::min(recordSteps, step) : step, h};
  }
  const double up = std::ceil(u);
  return {base + static_cast<int64_t>(up), (u - (up - 1.0)) * h};
}
// Adjoint of one step: (mx, mv) is d x(tp) / d(state after the step).
struct Adjoint {
  double mx = 1.0, mv = 0.0;
  void stepBack(const kernels::StepMatrices& c) {
    const double x = c.a11 * mx + c.a21 * mv;
    const double v = c.a12 * mx + c.a22 * mv;
    mx = x, mv = v;
  }
};

}  // namespace

PeakSensitivity peakSensitivity(size_t samples, double dt, double period, double damping, double peakTime) {
  PeakSensitivity out;
  if (samples < 2) return out;
  const int nsub = subStepsPerSample(dt, period);
  const kernels::StepMatrices c = stepMatrices(period, damping, dt / nsub);
  const int64_t recordSteps = static_cast<int64_t>(samples - 1) * nsub;
  const double h = dt / nsub;
  const PeakPosition at = peakPosition(samples, dt, nsub, peakTime);
  int64_t m = at.step;
  if (m <= 0) return out;

  Adjoint adj;
  const double inv = 1.0 / nsub;
  // A peak inside sub-step m is the exact partial step of length `into` from
  // the state before it, the ground interpolated to that time.
  const bool partial = at.into < h;
  const kernels::StepMatrices part = partial ? stepMatrices(period, damping, at.into) : c;
  if (partial) {
    if (m <= recordSteps) {
      const size_t i = static_cast<size_t>((m - 1) / nsub);
      const int k = static_cast<int>((m - 1) % nsub);
      out.weight.assign(i + 2, 0.0);
      const double s0 = k * inv, s1 = (k + at.into / h) * inv;
      out.weight[i] += (-part.b11) * (1.0 - s0) + (-part.b12) * (1.0 - s1);
      out.weight[i + 1] += (-part.b11) * s0 + (-part.b12) * s1;
    }
    adj = {part.a11, part.a12};
    --m;
  }
  for (; m > recordSteps; --m) adj.stepBack(c);
  if (m <= 0) return out;
  const size_t lastInterval = static_cast<size_t>((m - 1) / nsub);
  if (out.weight.size() < lastInterval + 2) out.weight.resize(lastInterval + 2, 0.0);
  // Step m runs from sub-boundary k to k + 1 of interval i, where the input
  // is acc[i] + (acc[i + 1] - acc[i]) * k / nsub.
  for (; m >= 1; --m) {
    const size_t i = static_cast<size_t>((m - 1) / nsub);
    const int k = static_cast<int>((m - 1) % nsub);
    // The ground enters the step as -B.
    const double p = (-c.b11) * adj.mx + (-c.b21) * adj.mv;  // d x(tp) / d(input at the start)
    const double q = (-c.b12) * adj.mx + (-c.b22) * adj.mv;  // d x(tp) / d(input at the end)
    const double s0 = k * inv, s1 = (k + 1) * inv;
    out.weight[i] += p * (1.0 - s0) + q * (1.0 - s1);
    out.weight[i + 1] += p * s0 + q * s1;
    adj.stepBack(c);
  }
  return out;
}

kernels::DotTerm responseTerm(const PeakSensitivity& s, size_t first, std::span<const double> values) {
  if (first >= s.weight.size()) return {nullptr, nullptr, 0};
  return {s.weight.data() + first, values.data(), std::min(values.size(), s.weight.size() - first)};
}

double responseAtPeak(const PeakSensitivity& s, size_t first, std::span<const double> values) {
  const kernels::DotTerm t = responseTerm(s, first, values);
  double r = 0.0;
  kernels::dotProducts({&t, 1}, {&r, 1});
  return r;
}

}  // namespace analysis
