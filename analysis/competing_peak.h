// The second-largest peak of an oscillator's response, away from its largest.
//
// Lowering the largest peak of an oscillator lets the next one take its
// place; a matching step that knows both lowers both at once.
#pragma once

#include <span>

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

}  // namespace analysis
