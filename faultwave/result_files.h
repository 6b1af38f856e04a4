// The result files: one record per sample, each file filled by a single
// write statement whose layout is reused for every sample.
#pragma once

#include "faultwave/pulse.h"
#include "textio/record_writer.h"

namespace faultwave {

// Time, acceleration, velocity and displacement of every sample, as
// (4(3X,E12.6)); "RESU.DAT" and "RESTH.DAT".
void writeFullRecords(textio::RecordWriter& file, const PulseHistory& history);

// The acceleration of every sample, as (E12.6); "RESA.DAT".
void writeAccelerationRecords(textio::RecordWriter& file, const PulseHistory& history);

}  // namespace faultwave
