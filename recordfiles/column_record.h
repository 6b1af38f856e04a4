// Records as text columns: time and acceleration a line (blank- or
// comma-separated, CSV included), or acceleration alone at a given step. Lines
// before the first number are a header, kept as they are; its last field may
// name the unit as the exported CSV does ("acceleration_cm_s2").
#pragma once

#include <string>
#include <string_view>

#include "recordfiles/recorded_motion.h"

namespace recordfiles {

// Every time must lie within half a unit of its own last written digit, plus
// kTimeTolerance of itself, of the first time plus a whole number of steps,
// the step being the one the first and last times give; never further than
// kMostTimeDeviation of a step, so that a sample missing or repeated is found
// whatever the rounding. The step read is the shortest decimal that keeps
// every time so.
constexpr double kTimeTolerance = 1e-6;
constexpr double kMostTimeDeviation = 0.25;
// A step below this share of the times' magnitude is refused: the times'
// own rounding (a few units of their last binary digit) would then be a
// sizeable part of a step, and no step could be told from its neighbours.
constexpr double kLeastStepOfTimes = 1e-9;

// The record in cm/s2; `file` names it in messages. Throws InputError for a
// line that is not one or two finite numbers like the first, a time column
// that does not advance by a constant step or disagrees with a hinted one, a
// single column without a hinted step, or a unit neither stated nor hinted
// (or stated and hinted differently).
RecordedMotion parseColumns(std::string_view bytes, const std::string& file, const RecordHints& hints);

// The header as read, then one sample a line in the file's separator and unit.
std::string formatColumns(const RecordedMotion& record);

}  // namespace recordfiles
