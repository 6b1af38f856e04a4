// The result file "ACCRES": every motion's samples back to back, one
// acceleration in cm/s2 a line, layout F15.4, lines ending in CR LF.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace recordfiles {

using Motion = std::vector<double>;  // accelerations, cm/s2, at the deck's dt

// Splits the file into `motions` motions of `samples` samples each. Throws
// InputError naming the file and line for a missing file (saying to run
// groundsim first), a line that is not a number, or a line count other than
// motions * samples. The lines are read on up to `jobs` threads, with the
// same motions and the same errors whatever their number.
std::vector<Motion> readAccres(const std::filesystem::path& file, int samples, int motions, int jobs = 1);

// The bytes groundsim would write for these motions.
std::string formatAccres(const std::vector<Motion>& motions);

}  // namespace recordfiles
