// A faultwave time history "RESTH.DAT": one sample a line, four exponent
// fields (time in s, then acceleration, velocity and displacement in the
// units the pulse amplitude implies: velocity unit per s, velocity unit,
// velocity unit times s).
#pragma once

#include <filesystem>
#include <vector>

namespace recordfiles {

struct TimeHistory {
  std::vector<double> acceleration;
  double dt = 0.0;  // s, from the time column
};

// Throws InputError naming the file and line for a missing file, a line
// without four numbers, a value that is not finite, fewer than two samples,
// or a time column that does not advance by one constant step.
TimeHistory readTimeHistory(const std::filesystem::path& file);

// The shortest decimal within tolerance of value: the step that a time
// column written to six digits actually says.
double shortestDecimalWithin(double value, double tolerance);

}  // namespace recordfiles
