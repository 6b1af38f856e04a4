// pulse.toml: the parameters of the pulse gmtool pulse-like superposed on a
// set of records, beside them, so that refine (and a reader) can take the
// same pulse back exactly: each value in the shortest digits that read back
// as the same double.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "faultwave/pulse.h"

namespace gmtool {

inline constexpr std::string_view kPulseParametersFile = "pulse.toml";
// The pulse alone, sampled at the records' step, that pulse-like writes beside them.
inline constexpr std::string_view kPulseSamplesFile = "pulse.csv";

// The file's text for faultwave's parameters (amplitude in cm/s, frequency
// in Hz, phase in degrees, arrival in s).
std::string formatPulseFile(const faultwave::PulseParameters& p);

// The parameters read back; throws CommandError (naming the file and line)
// for a missing or unknown key, or a value that is not a finite number.
faultwave::PulseParameters parsePulseFile(const std::string& text, const std::filesystem::path& file);

}  // namespace gmtool
