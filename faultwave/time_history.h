// The time history of length ttotal that holds the pulse from tstart on and
// is zero elsewhere.
#pragma once

#include "faultwave/pulse.h"

namespace faultwave {

// Fills history from pulse. More samples than the capacity, or a copy from
// outside the pulse arrays, ends the run (Message::arrayBounds).
void placePulse(const PulseParameters& params, double td, const PulseHistory& pulse, PulseHistory& history);

}  // namespace faultwave
