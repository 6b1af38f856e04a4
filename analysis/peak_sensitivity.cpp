#include "analysis/peak_sensitivity.h"

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/oscillator.h"
#include "analysis/recurrence.h"

namespace analysis {
namespace {

// The sub-step at which peakResponse reports a peak at `time`: record
// sub-steps count whole intervals, free vibration counts on from the end.
int64_t peakStep(size_t samples, double dt, int nsub, double time) {
  const double h = dt / nsub;
  const double recordEnd = static_cast<double>(samples - 1) * dt;
  const int64_t recordSteps = static_cast<int64_t>(samples - 1) * nsub;
  if (time <= recordEnd) return std::min(recordSteps, static_cast<int64_t>(std::llround(time / h)));
  return recordSteps + static_cast<int64_t>(std::llround((time - recordEnd) / h));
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
  int64_t m = peakStep(samples, dt, nsub, peakTime);
  if (m <= 0) return out;

  Adjoint adj;
  for (; m > recordSteps; --m) adj.stepBack(c);
  const size_t lastInterval = static_cast<size_t>((m - 1) / nsub);
  out.weight.assign(lastInterval + 2, 0.0);
  const double inv = 1.0 / nsub;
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

double responseAtPeak(const PeakSensitivity& s, size_t first, std::span<const double> values) {
  if (first >= s.weight.size()) return 0.0;
  const size_t n = std::min(values.size(), s.weight.size() - first);
  if (n == 0) return 0.0;
  // Eigen's vectorised dot: plain loops are not vectorised without
  // reassociation, which the build forbids.
  const Eigen::Map<const Eigen::VectorXd> w(s.weight.data() + first, static_cast<Eigen::Index>(n));
  const Eigen::Map<const Eigen::VectorXd> v(values.data(), static_cast<Eigen::Index>(n));
  return w.dot(v);
}

}  // namespace analysis
