// The checks every reader of a recorded motion makes of its values.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "recordfiles/acceleration_units.h"

namespace recordfiles {

// The token's value in cm/s2; throws InputError "<where>..." for a token that
// is not a finite number or whose value overflows in cm/s2.
double sampleValue(std::string_view token, const AccelerationUnit& unit, const std::string& where);

// Throws InputError naming the file when every sample is zero: there is no
// motion to analyse or match.
void requireMotion(std::span<const double> samples, const std::string& file);

}  // namespace recordfiles
