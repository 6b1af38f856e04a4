#include "analysis/peak_responses.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <numeric>

#include "analysis/recurrence.h"
#include "kernels/dispatch.h"

namespace analysis {
namespace {

// Free vibration searched after the record, in damped periods, at least.
constexpr double kTailPeriods = 2.0;
// Upper limit of the extra free vibration that light damping asks for, in
// damped periods (reached below a damping of about 2e-5).
constexpr double kMaxExtraTailPeriods = 100.0;

// Sub-steps of free vibration after the record beyond which the peak can no
// longer grow.
//
// In free vibration x(t) = R exp(-sigma t) cos(wd t - phi), so R exp(-sigma t)
// bounds |x| from then on. Within the first half damped period there is a
// crest of the cosine, and a sub-step lies within h / 2 of it, so the peak
// found is at least R exp(-sigma (Td / 2 + h / 2)) cos(wd h / 2). The
// envelope falls below that after Td / 2 + h / 2 + ln(1 / cos(wd h / 2)) /
// sigma, less than the length returned. With wd h <= 2 pi / 20 the last term
// is at most 0.002 period / damping: 0.04 periods at 5 % damping. Undamped
// (or nearly) no such bound exists and the extra periods' limit ends the
// search; the two periods before it sample every phase of the vibration as
// finely as the record does.
int64_t tailSubSteps(double period, double damping, double h) {
  const double w = 2.0 * std::numbers::pi / period;
  const double wd = w * std::sqrt(1.0 - damping * damping);
  const double td = 2.0 * std::numbers::pi / wd;
  const double least = std::ceil(kTailPeriods * td / h);
  double extra = kMaxExtraTailPeriods * td;
  if (damping > 0.0) extra = std::min(extra, std::log(1.0 / std::cos(0.5 * wd * h)) / (damping * w));
  return static_cast<int64_t>(least + std::ceil(extra / h));
}

// The end of sub-step s (from 1) of an oscillator of nsub sub-steps per
// interval: (s / nsub) dt + (s % nsub) h in the record, so a peak at a sample
// lands on i dt exactly; in the tail, counted from the last sample.
double subStepEnd(int64_t s, int nsub, int64_t samples, double dt) {
  const double h = dt / static_cast<double>(nsub);
  const int64_t recordSteps = (samples - 1) * nsub;
  return s <= recordSteps ? static_cast<double>(s / nsub) * dt + static_cast<double>(s % nsub) * h
                          : static_cast<double>(samples - 1) * dt + static_cast<double>(s - recordSteps) * h;
}

// The peak as reported: at the end of its sub-step or, a crest between
// sub-steps, `before` sub-steps before that end.
OscillatorPeak reported(const kernels::Oscillator& o, kernels::Peak p, int64_t samples, double dt) {
  const double h = dt / static_cast<double>(o.nsub);
  const double end = subStepEnd(p.step, o.nsub, samples, dt);
  const double time = p.before > 0.0 ? end - p.before * h : end;
  return {std::fabs(p.value), time, p.value < 0.0 ? -1 : 1, o.intervals * o.nsub};
}

}  // namespace

// The record's intervals, then the tail in whole intervals, at least
// tailSubSteps long. The record drops to zero after its last sample, so the
// tail starts there.
kernels::Oscillator oscillatorTimeLoop(int64_t samples, double dt, double period, double damping) {
  const int nsub = subStepsPerSample(dt, period);
  const double h = dt / static_cast<double>(nsub);
  const int64_t tailIntervals = (tailSubSteps(period, damping, h) + nsub - 1) / nsub;
  return {stepMatrices(period, damping, h), nsub,    samples - 1 + tailIntervals,
          2.0 * std::numbers::pi / period,  damping, h};
}

LaneGroups groupForLanes(std::span<const kernels::Oscillator> loops) {
  LaneGroups g;
  g.order.resize(loops.size());
  std::iota(g.order.begin(), g.order.end(), size_t{0});
  std::ranges::stable_sort(g.order, [&](size_t i, size_t j) {
    return loops[i].nsub != loops[j].nsub ? loops[i].nsub < loops[j].nsub
                                          : loops[i].intervals < loops[j].intervals;
  });
  g.grouped.reserve(loops.size());
  for (size_t i : g.order) g.grouped.push_back(loops[i]);
  return g;
}

std::vector<OscillatorPeak> peakResponses(std::span<const double> acc, double dt,
                                          std::span<const double> periods, double damping) {
  const auto samples = static_cast<int64_t>(acc.size());
  // Every argument is checked before anything runs.
  std::vector<kernels::Oscillator> loops;
  loops.reserve(periods.size());
  for (double period : periods) loops.push_back(oscillatorTimeLoop(samples, dt, period, damping));
  std::vector<OscillatorPeak> out(periods.size(), OscillatorPeak{0.0, 0.0, 1, 0});
  if (acc.empty()) return out;

  const auto [order, grouped] = groupForLanes(loops);

  std::vector<kernels::Peak> peaks(grouped.size());
  kernels::peakResponses({acc.data(), samples, kernels::RecordEnd::dropsToZero}, grouped, peaks,
                         kernels::PeakDetail::betweenSubSteps);
  for (size_t j = 0; j < order.size(); ++j) out[order[j]] = reported(grouped[j], peaks[j], samples, dt);
  return out;
}

double nearestSubStepEnd(int64_t samples, double dt, double period, double time) {
  const int nsub = subStepsPerSample(dt, period);
  const double h = dt / static_cast<double>(nsub);
  const int64_t recordSteps = (samples - 1) * nsub;
  const double recordEnd = static_cast<double>(samples - 1) * dt;
  const int64_t s = time <= recordEnd
                        ? std::clamp<int64_t>(std::llround(time / h), 0, recordSteps)
                        : recordSteps + std::max<int64_t>(std::llround((time - recordEnd) / h), 0);
  return subStepEnd(s, nsub, samples, dt);
}

}  // namespace analysis
