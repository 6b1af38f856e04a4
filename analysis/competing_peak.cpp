#include "analysis/competing_peak.h"

#include <cmath>
#include <cstdint>

#include "analysis/oscillator.h"
#include "analysis/recurrence.h"

namespace analysis {
namespace {

// Free vibration searched after the record, in damped periods.
constexpr double kTailPeriods = 2.0;

}  // namespace

CompetingPeak competingPeak(std::span<const double> acc, double dt, double period, double damping,
                            double mainTime) {
  CompetingPeak best;
  if (acc.size() < 2) return best;
  const int nsub = subStepsPerSample(dt, period);
  const double h = dt / nsub;
  const StepCoefficients c = stepCoefficients(period, damping, h);
  const int64_t recordSteps = static_cast<int64_t>(acc.size() - 1) * nsub;
  const double td = period / std::sqrt(1.0 - damping * damping);
  const int64_t steps = recordSteps + static_cast<int64_t>(std::ceil(kTailPeriods * td / h));
  const double end = static_cast<double>(acc.size() - 1) * dt;
  auto timeOf = [&](int64_t m) {
    if (m <= recordSteps) return static_cast<double>(m / nsub) * dt + static_cast<double>(m % nsub) * h;
    return end + static_cast<double>(m - recordSteps) * h;
  };
  auto inputAt = [&](int64_t m) {  // ground acceleration at sub-boundary m
    if (m >= recordSteps) return m == recordSteps ? acc.back() : 0.0;
    const size_t i = static_cast<size_t>(m / nsub);
    const double s = static_cast<double>(m % nsub) / nsub;
    return acc[i] + (acc[i + 1] - acc[i]) * s;
  };

  OscillatorState s;
  double before = 0.0, at = 0.0;  // x at sub-steps m - 2 and m - 1
  for (int64_t m = 1; m <= steps; ++m) {
    s = advance(c, s, inputAt(m - 1), inputAt(m));
    // Sub-step m - 1 is a local maximum of |x|, away from the main peak's lobe.
    const double a = std::fabs(at);
    if (m > 1 && a >= std::fabs(before) && a > std::fabs(s.x) && a > best.sd &&
        std::fabs(timeOf(m - 1) - mainTime) > 0.25 * period)
      best = {true, a, timeOf(m - 1), at < 0.0 ? -1 : 1};
    before = at;
    at = s.x;
  }
  return best;
}

}  // namespace analysis
