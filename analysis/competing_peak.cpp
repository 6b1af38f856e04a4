#include "analysis/competing_peak.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "analysis/oscillator.h"
#include "analysis/recurrence.h"
#include "kernels/crest.h"

namespace analysis {
namespace {

// Free vibration searched after the record, in damped periods.
constexpr double kTailPeriods = 2.0;

// The scalar instantiation of the kernels' crest search.
struct ScalarTag {};

// One sub-step: the state at its start and end, and the ground across it.
struct SubStep {
  OscillatorState from, to;
  double a0 = 0.0, a1 = 0.0;
};

bool velocityTurns(const SubStep& s) {
  return (s.from.v < 0.0) != (s.to.v < 0.0) && s.from.v != 0.0 && s.to.v != 0.0;
}

}  // namespace

CompetingPeak competingPeak(std::span<const double> acc, double dt, double period, double damping,
                            double mainTime) {
  const std::vector<CompetingPeak> p = competingPeaks(acc, dt, period, damping, mainTime, 0.0, 1);
  return p.empty() ? CompetingPeak{} : p.front();
}

std::vector<CompetingPeak> competingPeaks(std::span<const double> acc, double dt, double period,
                                          double damping, double mainTime, double floor, size_t count) {
  std::vector<CompetingPeak> kept;
  if (acc.size() < 2 || count == 0) return kept;
  // The least |x| a peak must beat to be kept: the floor until `count` are
  // kept, then the smallest of them (the first found wins a tie).
  const auto bar = [&] { return kept.size() < count ? floor : kept.back().sd; };
  const auto keep = [&](const CompetingPeak& p) {
    auto at = kept.begin();
    while (at != kept.end() && at->sd >= p.sd) ++at;
    kept.insert(at, p);
    if (kept.size() > count) kept.pop_back();
  };
  const int nsub = subStepsPerSample(dt, period);
  const double h = dt / nsub;
  const kernels::StepMatrices c = stepMatrices(period, damping, h);
  const double w = 2.0 * std::numbers::pi / period;
  const double td = period / std::sqrt(1.0 - damping * damping);
  const auto tailSteps = static_cast<int64_t>(std::ceil(kTailPeriods * td / h));
  const double end = static_cast<double>(acc.size() - 1) * dt;
  const double lobe = 0.25 * period;

  // The last two sub-steps and their count; the end of the earlier one is a
  // local maximum of |x| when |x| rose to it and falls after it. The crest
  // lies in whichever of the two the velocity changes sign in, between the
  // sub-steps' ends (kernels/crest.h), as peakResponse finds it.
  SubStep before, last;
  int64_t m = 0;
  const kernels::CrestReach reach = kernels::crestReach(w, damping, h);
  const auto crestOf = [&](const SubStep& s) {
    return kernels::crestBefore<ScalarTag>(w, damping, h, s.to.x, s.to.v, s.a0, s.a1);
  };
  auto see = [&](const SubStep& next, double atTime) {
    ++m;
    const double a = std::fabs(last.to.x);
    // The crests are sought only where they may beat the best so far
    // (crest.h bounds their rise above |x| at a sub-step's end).
    const auto mayBeat = [&] {
      const double ground = std::fmax(std::fmax(std::fabs(last.a0), std::fabs(last.a1)), std::fabs(next.a1));
      return reach.scale * (a + reach.shift * ground) > bar();
    };
    if (m > 1 && a >= std::fabs(before.to.x) && a > std::fabs(next.to.x) && mayBeat()) {
      double value = last.to.x, time = atTime;
      if (velocityTurns(last)) {
        const kernels::Crest k = crestOf(last);
        if (std::fabs(k.value) > std::fabs(value)) value = k.value, time = atTime - k.before * h;
      }
      if (velocityTurns(next)) {
        const kernels::Crest k = crestOf(next);
        if (std::fabs(k.value) > std::fabs(value)) value = k.value, time = atTime + h - k.before * h;
      }
      if (std::fabs(value) > bar() && std::fabs(time - mainTime) > lobe)
        keep({true, std::fabs(value), time, value < 0.0 ? -1 : 1});
    }
    before = last;
    last = next;
  };
  OscillatorState s;
  for (size_t i = 0; i + 1 < acc.size(); ++i) {
    const double da = (acc[i + 1] - acc[i]) / nsub;
    double a0 = acc[i];
    for (int k = 0; k < nsub; ++k) {
      const double a1 = k + 1 == nsub ? acc[i + 1] : acc[i] + (k + 1) * da;
      const OscillatorState next = advance(c, s, a0, a1);
      see({s, next, a0, a1}, static_cast<double>(i) * dt + k * h);  // the time of the sub-step before
      s = next;
      a0 = a1;
    }
  }
  // Free vibration: zero ground after the record, as peakResponse has it.
  for (int64_t j = 1; j <= tailSteps; ++j) {
    const OscillatorState next = advance(c, s, 0.0, 0.0);
    see({s, next, 0.0, 0.0}, end + static_cast<double>(j - 1) * h);
    s = next;
  }
  return kept;
}

}  // namespace analysis
