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
  const kernels::StepMatrices c = stepMatrices(period, damping, h);
  const double td = period / std::sqrt(1.0 - damping * damping);
  const auto tailSteps = static_cast<int64_t>(std::ceil(kTailPeriods * td / h));
  const double end = static_cast<double>(acc.size() - 1) * dt;
  const double lobe = 0.25 * period;

  // x at the last two sub-steps, and the sub-step count; sub-step m - 1 is a
  // local maximum of |x| when |x| rose to it and falls after it.
  double before = 0.0, at = 0.0;
  int64_t m = 0;
  auto see = [&](double x, double atTime) {
    ++m;
    const double a = std::fabs(at);
    if (m > 1 && a >= std::fabs(before) && a > std::fabs(x) && a > best.sd &&
        std::fabs(atTime - mainTime) > lobe)
      best = {true, a, atTime, at < 0.0 ? -1 : 1};
    before = at;
    at = x;
  };
  OscillatorState s;
  for (size_t i = 0; i + 1 < acc.size(); ++i) {
    const double da = (acc[i + 1] - acc[i]) / nsub;
    double a0 = acc[i];
    for (int k = 0; k < nsub; ++k) {
      const double a1 = k + 1 == nsub ? acc[i + 1] : acc[i] + (k + 1) * da;
      s = advance(c, s, a0, a1);
      see(s.x, static_cast<double>(i) * dt + k * h);  // the time of the sub-step before
      a0 = a1;
    }
  }
  // Free vibration: zero ground after the record, as peakResponse has it.
  for (int64_t j = 1; j <= tailSteps; ++j) {
    s = advance(c, s, 0.0, 0.0);
    see(s.x, end + static_cast<double>(j - 1) * h);
  }
  return best;
}

}  // namespace analysis
