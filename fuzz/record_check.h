// What every recorded motion a reader accepts must be, and the round trip it
// must survive: written in its own form and read again, the same record.
#pragma once

#include <string>

#include "recordfiles/recorded_motion.h"

namespace fuzzharness {

// Aborts (a finding) unless the record is whole: a positive step, finite
// samples not all zero, and, written and read back with the same hints, the
// same form and count, a step that keeps the last time within the time
// column's tolerance, each
// sample within the 8 significant digits the writer keeps.
void requireRoundTrip(const recordfiles::RecordedMotion& record, const recordfiles::RecordHints& hints);

}  // namespace fuzzharness
