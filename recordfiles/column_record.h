// Records as text columns: time and acceleration a line (blank- or
// comma-separated, CSV included), or acceleration alone at a given step. Lines
// before the first number are a header, kept as they are; its last field may
// name the unit as the exported CSV does ("acceleration_cm_s2").
#pragma once

#include <string>
#include <string_view>

#include "recordfiles/recorded_motion.h"

namespace recordfiles {

// Each time may lie this far, as a fraction of the step, plus half a unit of
// its own last written digit, from the first time plus a whole number of
// steps; the step is the one the first and last times give.
constexpr double kStepTolerance = 1e-6;

// The record in cm/s2; `file` names it in messages. Throws InputError for a
// line that is not one or two finite numbers like the first, a time column
// that does not advance by a constant step or disagrees with a hinted one, a
// single column without a hinted step, or a unit neither stated nor hinted
// (or stated and hinted differently).
RecordedMotion parseColumns(std::string_view bytes, const std::string& file, const RecordHints& hints);

// The header as read, then one sample a line in the file's separator and unit.
std::string formatColumns(const RecordedMotion& record);

}  // namespace recordfiles
