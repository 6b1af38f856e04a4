#include "recordfiles/time_history.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "recordfiles/decimal_text.h"
#include "recordfiles/file_bytes.h"
#include "recordfiles/input_error.h"
#include "recordfiles/text_lines.h"

namespace recordfiles {
namespace {

constexpr size_t kFieldsPerLine = 4;  // time, acceleration, velocity, displacement
// An E12.6 field keeps 6 significant digits: its rounding is at most half a
// unit of the sixth, 5e-6 of the value.
constexpr double kFieldRelativeRounding = 5e-6;

// An exponent field: "0.123457E+01", "-.123457E+01", or, for exponents of
// three digits, "0.100000-119" without the letter.
bool parseExponentField(std::string_view token, double& value) {
  std::string text(token);
  if (text.find_first_of("Ee") == std::string::npos) {
    const size_t sign = text.find_last_of("+-");
    if (sign != std::string::npos && sign > 0) text.insert(sign, 1, 'E');
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

std::string where(const std::filesystem::path& file, size_t line) { return lineWhere(file.string(), line); }

// dt from the first and last times; every time must lie on that step within
// the rounding of its field.
double constantStep(const std::vector<double>& times, const std::filesystem::path& file) {
  const double first = times.front(), last = times.back();
  const double intervals = static_cast<double>(times.size() - 1);
  const double dt = (last - first) / intervals;
  if (!(dt > 0.0) || !std::isfinite(dt))
    throw InputError(where(file, times.size()) + "the time column does not advance");
  const double span = kFieldRelativeRounding * (std::fabs(first) + std::fabs(last));
  for (size_t i = 0; i < times.size(); ++i) {
    const double expected = first + static_cast<double>(i) * dt;
    if (std::fabs(times[i] - expected) > span + kFieldRelativeRounding * std::fabs(times[i]))
      throw InputError(where(file, i + 1) +
                       "the time is off the constant step of the first and last samples");
  }
  return shortestDecimalWithin(dt, span / intervals);
}

}  // namespace

double shortestDecimalWithin(double value, double tolerance) {
  for (int digits = 1; digits < kRoundTripDigits; ++digits) {
    const double rounded = roundedToDigits(value, digits);
    if (std::fabs(rounded - value) <= tolerance) return rounded;
  }
  return value;
}

TimeHistory readTimeHistory(const std::filesystem::path& file) {
  const std::string bytes = readFileBytes(file);
  const std::vector<TextLine> lines = splitLines(bytes);
  std::vector<double> times;
  TimeHistory history;
  for (const TextLine& line : lines) {
    const std::vector<std::string_view> fields = splitFields(line.text, " ");
    if (fields.empty() && lines.size() == 1) break;  // the one blank record of an empty history
    double time = 0.0, acceleration = 0.0, ignored = 0.0;
    if (fields.size() != kFieldsPerLine || !parseExponentField(fields[0], time) ||
        !parseExponentField(fields[1], acceleration) || !parseExponentField(fields[2], ignored) ||
        !parseExponentField(fields[3], ignored))
      throw InputError(where(file, line.number) +
                       "expected four finite numbers (time, acceleration, velocity, displacement): \"" +
                       std::string(line.text) + "\"");
    times.push_back(time);
    history.acceleration.push_back(acceleration);
  }
  if (times.size() < 2)
    throw InputError(file.string() + ": " + std::to_string(times.size()) +
                     " samples; a time step needs at least two");
  history.dt = constantStep(times, file);
  return history;
}

}  // namespace recordfiles
