#include "analysis/oscillator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "analysis/recurrence.h"

namespace analysis {
namespace {

// Sub-steps per natural period, at least: locates a peak of a response
// near resonance to within 1 - cos(pi / 20) = 1.2 %.
constexpr double kStepsPerPeriod = 20.0;
// Free vibration searched after the record, in damped periods, at least.
constexpr double kTailPeriods = 2.0;
// Upper limit of the extra free vibration that light damping asks for, in
// damped periods (reached below a damping of about 2e-5).
constexpr double kMaxExtraTailPeriods = 100.0;
// Relative slack so that dt / (period / 20) landing on an integer after
// rounding does not add a sub-step.
constexpr double kRatioSlack = 1e-12;

void requireTimeStep(double dt) {
  if (!(dt > 0.0) || !std::isfinite(dt)) throw std::invalid_argument("time step must be positive");
}

// The largest |x| met so far and the sub-step where it was met.
struct PeakTracker {
  double x = 0.0;
  int64_t step = 0;
  void see(double xn, int64_t at) {
    // Strictly larger: a tie keeps the earlier peak.
    if (std::fabs(xn) > std::fabs(x)) x = xn, step = at;
  }
};

// Runs the sub-steps of one sample interval, the excitation linear from g0
// to g1, calling see(x) after each.
template <class See>
inline OscillatorState runInterval(const StepCoefficients& c, OscillatorState s, int nsub, double g0,
                                   double g1, See&& see) {
  const double da = (g1 - g0) / static_cast<double>(nsub);
  double a0 = g0;
  for (int k = 1; k < nsub; ++k) {
    const double a1 = g0 + static_cast<double>(k) * da;
    s = advance(c, s, a0, a1);
    see(s.x);
    a0 = a1;
  }
  s = advance(c, s, a0, g1);
  see(s.x);
  return s;
}

// Sub-steps of free vibration after the record: the fewest and the most.
//
// In free vibration x(t) = R exp(-sigma t) cos(wd t - phi), so R exp(-sigma t)
// bounds |x| from then on, and R only shrinks; the search stops once that
// bound is no larger than the peak found. It is also bounded in advance:
// within the first half damped period there is a crest of the cosine, and a
// sub-step lies within h / 2 of it, so the peak found is at least
// R0 exp(-sigma (Td / 2 + h / 2)) cos(wd h / 2). The envelope falls below
// that by Td / 2 + h / 2 + ln(1 / cos(wd h / 2)) / sigma, which is less than
// the most computed here. With wd h <= 2 pi / 20 the extra term is at most
// 0.002 period / damping: 0.04 periods at 5 % damping. Undamped (or nearly),
// no such bound exists; two periods then sample every phase of the
// vibration as finely as the record does.
struct TailLength {
  int64_t least, most;
};

TailLength tailLength(double period, double damping, double h) {
  const double w = 2.0 * std::numbers::pi / period;
  const double wd = w * std::sqrt(1.0 - damping * damping);
  const double td = 2.0 * std::numbers::pi / wd;
  const double least = std::ceil(kTailPeriods * td / h);
  double extra = kMaxExtraTailPeriods * td;
  if (damping > 0.0) extra = std::min(extra, std::log(1.0 / std::cos(0.5 * wd * h)) / (damping * w));
  return {static_cast<int64_t>(least), static_cast<int64_t>(least + std::ceil(extra / h))};
}

// Squared free-vibration amplitude R^2 of the state.
inline double envelopeSquared(OscillatorState s, double sigma, double wd) {
  const double q = (s.v + sigma * s.x) / wd;
  return s.x * s.x + q * q;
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
  const int nsub = subStepsPerSample(dt, period);
  const double h = dt / static_cast<double>(nsub);
  const StepCoefficients c = stepCoefficients(period, damping, h);
  if (acc.empty()) return {0.0, 0.0, 1, 0};

  PeakTracker peak;
  OscillatorState s;
  int64_t step = 0;
  auto see = [&](double x) { peak.see(x, ++step); };
  for (size_t i = 0; i + 1 < acc.size(); ++i) s = runInterval(c, s, nsub, acc[i], acc[i + 1], see);
  const int64_t recordSteps = step;

  const double w = 2.0 * std::numbers::pi / period;
  const double sigma = damping * w;
  const double wd = w * std::sqrt(1.0 - damping * damping);
  const TailLength tail = tailLength(period, damping, h);
  for (int64_t m = 1; m <= tail.most; ++m) {
    s = advance(c, s, 0.0, 0.0);
    peak.see(s.x, ++step);
    if (m >= tail.least && envelopeSquared(s, sigma, wd) <= peak.x * peak.x) break;
  }

  // Times from whole intervals plus sub-steps, so that a peak at a sample
  // lands on i * dt exactly.
  double time;
  if (peak.step <= recordSteps)
    time = static_cast<double>(peak.step / nsub) * dt + static_cast<double>(peak.step % nsub) * h;
  else
    time = static_cast<double>(acc.size() - 1) * dt + static_cast<double>(peak.step - recordSteps) * h;
  return {std::fabs(peak.x), time, peak.x < 0.0 ? -1 : 1, step};
}

std::vector<double> displacementHistory(std::span<const double> acc, double dt, double period,
                                        double damping) {
  const int nsub = subStepsPerSample(dt, period);
  const StepCoefficients c = stepCoefficients(period, damping, dt / static_cast<double>(nsub));
  std::vector<double> x(acc.size(), 0.0);
  OscillatorState s;
  for (size_t i = 0; i + 1 < acc.size(); ++i) {
    s = runInterval(c, s, nsub, acc[i], acc[i + 1], [](double) {});
    x[i + 1] = s.x;
  }
  return x;
}

}  // namespace analysis
