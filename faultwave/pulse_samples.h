// Samples of the velocity pulse: a harmonic carrier under a one-minus-cosine
// envelope, with its exact derivative and antiderivative.
#pragma once

#include "faultwave/pulse.h"

namespace faultwave {

// Derives the pulse constants from the parameters as read.
PulseShape derivePulseShape(const PulseParameters& params);

struct PulseSample {
  double acc, vel, disp;
};

// The pulse at time t (s) after its start, t within 0 .. shape.td: what
// samplePulse stores at each of its times, for a caller sampling at a step of
// its own.
PulseSample pulseAt(const PulseParameters& params, const PulseShape& shape, double t);

// Fills pulse with the samples at 0, dt, 2 dt, ... up to shape.td inclusive.
// A pulse that does not end within the capacity ends the run (Message::arrayBounds).
void samplePulse(const PulseParameters& params, const PulseShape& shape, PulseHistory& pulse);

}  // namespace faultwave
