// The records of "ACCRES".
#pragma once

#include "groundsim/problem.h"
#include "textio/record_writer.h"

namespace groundsim {

// accg(1..naccg), one (F15.4) record per sample.
void writeMotion(const MotionState& s, textio::RecordWriter& accres);

}  // namespace groundsim
