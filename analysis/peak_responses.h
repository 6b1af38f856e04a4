// Peaks of many oscillators of one damping over one record, integrated side
// by side on the lane kernels (kernels/dispatch.h). peakResponse and
// responseSpectrum are built on it, so one oscillator gives the same peak
// alone as among many.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/oscillator.h"
#include "kernels/oscillator.h"

namespace analysis {

// The time loop over which peakResponses seeks the peak of one period's
// oscillator in a record of `samples` samples: the record's intervals, then
// free vibration until the peak can no longer grow. Throws as peakResponse.
kernels::Oscillator oscillatorTimeLoop(int64_t samples, double dt, double period, double damping);

// Oscillators in the order the lanes take them: lanes are shared by
// neighbours of one sub-step count and run until the longest of them ends,
// so sorted by both no lane idles for long. grouped[j] is loops[order[j]].
struct LaneGroups {
  std::vector<size_t> order;
  std::vector<kernels::Oscillator> grouped;
};
LaneGroups groupForLanes(std::span<const kernels::Oscillator> loops);

// The peak of each period's oscillator, in the order given; the arguments,
// their ranges and the errors are those of peakResponse.
std::vector<OscillatorPeak> peakResponses(std::span<const double> acc, double dt,
                                          std::span<const double> periods, double damping);

// The end of the sub-step nearest to `time` on which peakResponses steps the
// oscillator of `period` in a record of `samples` samples, as the time it
// reports for a peak found at that end (0 for the record's start): a crest
// between two sub-steps and a peak at the nearer end give one time.
double nearestSubStepEnd(int64_t samples, double dt, double period, double time);

}  // namespace analysis
