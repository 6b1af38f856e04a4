#include "analysis/oscillator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/peak_responses.h"
#include "analysis/recurrence.h"

namespace analysis {
namespace {

// Sub-steps per natural period, at least: locates a peak of a response
// near resonance to within 1 - cos(pi / 20) = 1.2 %.
constexpr double kStepsPerPeriod = 20.0;
// Relative slack so that dt / (period / 20) landing on an integer after
// rounding does not add a sub-step.
constexpr double kRatioSlack = 1e-12;

void requireTimeStep(double dt) {
  if (!(dt > 0.0) || !std::isfinite(dt)) throw std::invalid_argument("time step must be positive");
}

// The state after the nsub sub-steps of one sample interval, the excitation
// linear from g0 to g1. Sub-step k ends at k da + g0, as in the lane kernels,
// so that the history follows the peaks' recurrence exactly.
OscillatorState runInterval(const kernels::StepMatrices& c, OscillatorState s, int nsub, double g0,
                            double g1) {
  const double da = (g1 - g0) / static_cast<double>(nsub);
  double a0 = 0.0 * da + g0;
  for (int k = 1; k <= nsub; ++k) {
    const double a1 = static_cast<double>(k) * da + g0;
    s = advance(c, s, a0, a1);
    a0 = a1;
  }
  return s;
}

}  // namespace

int subStepsPerSample(double dt, double period) {
  requireTimeStep(dt);
  if (!(period > 0.0) || !std::isfinite(period)) throw std::invalid_argument("period must be positive");
  const double n = std::ceil(kStepsPerPeriod * dt / period * (1.0 - kRatioSlack));
  if (!(n <= static_cast<double>(std::numeric_limits<int>::max())))
    throw std::invalid_argument("period too short for the time step");
  return std::max(1, static_cast<int>(n));
}

OscillatorPeak peakResponse(std::span<const double> acc, double dt, double period, double damping) {
  return peakResponses(acc, dt, std::span(&period, 1), damping).front();
}

std::vector<double> displacementHistory(std::span<const double> acc, double dt, double period,
                                        double damping) {
  const int nsub = subStepsPerSample(dt, period);
  const kernels::StepMatrices c = stepMatrices(period, damping, dt / static_cast<double>(nsub));
  std::vector<double> x(acc.size(), 0.0);
  OscillatorState s;
  for (size_t i = 0; i + 1 < acc.size(); ++i) {
    s = runInterval(c, s, nsub, acc[i], acc[i + 1]);
    x[i + 1] = s.x;
  }
  return x;
}

}  // namespace analysis
