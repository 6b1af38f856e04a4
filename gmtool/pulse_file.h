// pulse.toml: the parameters of the pulse gmtool pulse-like superposed on a
// set of records, beside them, so that refine (and a reader) can take the
// same pulse back exactly: each value in the shortest digits that read back
// as the same double. Beside refined records it also holds the window refine
// left to the pulse, so that report judges the match where refine made it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/pulse_window.h"
#include "faultwave/pulse.h"

namespace gmtool {

inline constexpr std::string_view kPulseParametersFile = "pulse.toml";
// The pulse alone, sampled at the records' step, that pulse-like writes beside them.
inline constexpr std::string_view kPulseSamplesFile = "pulse.csv";

// The pulse window's default factor: periods within (Tp / 2, 2 Tp) are left
// to the pulse. The wavelets at the edge of a narrower window reach into the
// pulse's own band: at 1.5 the pulse lost up to 31 % of its PGV where at 2 it
// kept it within 9 % (docs/pulse-like.md gives the measurements).
inline constexpr double kDefaultPulseWindow = 2.0;

struct PulseFile {
  faultwave::PulseParameters params;
  // W of the window (Tp / W, Tp * W) refine held the pulse in; none beside
  // records never refined with the pulse held.
  std::optional<double> window;
};

// The file's text for faultwave's parameters (amplitude in cm/s, frequency
// in Hz, phase in degrees, arrival in s) and the window's factor, if any.
std::string formatPulseFile(const faultwave::PulseParameters& p, std::optional<double> window = std::nullopt);

// The parameters read back; throws CommandError (naming the file and line)
// for a missing or unknown key, a value that is not a finite number, a
// frequency that is not positive or a window's factor not above 1.
PulseFile parsePulseFile(const std::string& text, const std::filesystem::path& file);

// The periods left to the pulse: the file's window, or the default one.
analysis::PulseWindow heldWindow(const PulseFile& pulse);

}  // namespace gmtool
