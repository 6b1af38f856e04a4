// The second-largest peak of an oscillator's response, away from its largest.
//
// Lowering the largest peak of an oscillator lets the next one take its
// place; a matching step that knows both lowers both at once.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace analysis {

struct CompetingPeak {
  bool found = false;
  double sd = 0.0;    // |x| at the peak
  double time = 0.0;  // s from the record start; may lie in the free vibration after it
  int sign = 1;
};

// The largest local maximum of |x| more than a quarter period from
// `mainTime`, over the record and two damped periods of free vibration
// after it; the same recurrence and sub-steps as peakResponse.
CompetingPeak competingPeak(std::span<const double> acc, double dt, double period, double damping,
                            double mainTime);

// The `count` largest such local maxima above `floor` (|x|), largest first:
// a heavily damped oscillator driven by a long, nearly harmonic motion
// follows it quasi-statically, cycle after cycle, so several peaks stand
// within a few per cent of its largest, and lowering one or two lets the
// next take its place. With count 1 and floor 0, competingPeak's peak.
std::vector<CompetingPeak> competingPeaks(std::span<const double> acc, double dt, double period,
                                          double damping, double mainTime, double floor, size_t count);

}  // namespace analysis
