#include "recordfiles/record_values.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "recordfiles/decimal_text.h"
#include "recordfiles/input_error.h"

namespace recordfiles {

double sampleValue(std::string_view token, const AccelerationUnit& unit, const std::string& where) {
  const std::optional<double> value = parseFiniteDecimal(token);
  if (!value) throw InputError(where + "\"" + std::string(token) + "\" is not a finite number");
  const double sample = *value * unit.cmS2;
  if (!std::isfinite(sample))
    throw InputError(where + std::string(token) + " " + std::string(unit.name) +
                     " is beyond any acceleration");
  return sample;
}

void requireMotion(std::span<const double> samples, const std::string& file) {
  if (std::all_of(samples.begin(), samples.end(), [](double a) { return a == 0.0; }))
    throw InputError(file + ": every sample is zero: the record holds no motion");
}

}  // namespace recordfiles
