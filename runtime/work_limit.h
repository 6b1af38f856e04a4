// An optional bound on the work of one run, for harnesses that feed the
// programs arbitrary input (a valid deck may ask for hours of computation).
// Programs charge their long loops before running them; with no limit set,
// charging costs one comparison and never ends anything.
#pragma once

#include <cstdint>

namespace runtime {

// Thrown by chargeWork when the limit is passed; not an end of the run.
struct WorkLimitReached {};

// Units are inner-loop steps; 0 removes the limit. Also resets the count.
// The limit holds for the calling thread.
void setWorkLimit(uint64_t units);
void chargeWork(uint64_t units);

}  // namespace runtime
