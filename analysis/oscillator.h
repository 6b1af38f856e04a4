// Peak response of one linear oscillator to a sampled ground acceleration.
//
// The record is acc[i] at t = i * dt, linear between samples, and zero after
// the last sample (t > (n - 1) dt). Each sample interval is cut into
// subStepsPerSample(dt, period) equal sub-steps of at most period / 20, the
// excitation interpolated linearly, and the peak is searched at every
// sub-step and, where the velocity changes sign within a sub-step near the
// peak, at the crest between (kernels/crest.h), so the peak is that of the
// exact response. After the record the oscillator vibrates freely, and the search
// goes on until the peak can no longer grow (see peak_responses.cpp for the
// bound).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace analysis {

struct OscillatorPeak {
  double sd;      // |peak relative displacement|, in the unit of acc times s^2
  double time;    // time of the peak, s from the record start; may lie after the record
  int sign;       // sign of the displacement at the peak, +1 or -1 (+1 when sd is 0)
  int64_t steps;  // sub-steps taken, record and free vibration together
};

// Sub-steps per sample interval: the fewest that keep each at most period / 20.
int subStepsPerSample(double dt, double period);

// Peak of |relative displacement| of the oscillator of natural period
// `period` (s) and damping ratio `damping` (0 <= damping < 1), starting at
// rest. Throws std::invalid_argument for dt <= 0, period <= 0 or a damping
// outside [0, 1). An empty record gives a zero peak at time 0.
OscillatorPeak peakResponse(std::span<const double> acc, double dt, double period, double damping);

// Relative displacement at every sample of acc (same recurrence and
// sub-steps as peakResponse, no free vibration): element i is x(i * dt).
std::vector<double> displacementHistory(std::span<const double> acc, double dt, double period,
                                        double damping);

}  // namespace analysis
