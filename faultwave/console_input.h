// The six pulse parameters from standard input, in two free-form reads.
#pragma once

#include "faultwave/pulse.h"
#include "textio/free_form_reader.h"

namespace faultwave {

// First read amp, fp, gamma, nu; second read tstart, ttotal. Values the input
// leaves unset keep what params held.
void readPulseParameters(textio::FreeFormReader& console, PulseParameters& params);

}  // namespace faultwave
