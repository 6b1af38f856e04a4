#include "recordfiles/column_record.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "recordfiles/decimal_text.h"
#include "recordfiles/input_error.h"
#include "recordfiles/record_formats.h"
#include "recordfiles/record_values.h"
#include "recordfiles/text_lines.h"

namespace recordfiles {
namespace {

constexpr std::string_view kBlanks = " \t";
// Rounding of a time as a double, beyond that of its text, in units of the time.
constexpr double kTimeRounding = 4 * std::numeric_limits<double>::epsilon();
struct DataLine {
  std::vector<std::string_view> fields;
  std::string_view separator;  // between the first two fields
  size_t number;
};

// Comma-separated when the line holds a comma (each field trimmed, an empty
// one kept so that it is refused), else blank-separated.
DataLine dataLine(const TextLine& line) {
  DataLine data{{}, {}, line.number};
  if (line.text.find(',') == std::string_view::npos) {
    data.fields = splitFields(line.text, kBlanks);
  } else {
    size_t start = 0;
    for (size_t comma = line.text.find(','); start <= line.text.size(); comma = line.text.find(',', start)) {
      if (comma == std::string_view::npos) comma = line.text.size();
      data.fields.push_back(trimmed(line.text.substr(start, comma - start)));
      start = comma + 1;
    }
  }
  if (data.fields.size() >= 2) {
    const char* end = data.fields[0].data() + data.fields[0].size();
    data.separator = std::string_view(end, static_cast<size_t>(data.fields[1].data() - end));
  }
  return data;
}

// A header line starts with something that is not a number, nor a word that
// from_chars would read as one ("nan", "inf"), which is a bad value instead.
bool startsHeader(const TextLine& line) {
  const std::vector<std::string_view> fields = splitFields(line.text, " \t,");
  if (fields.empty()) return true;
  const std::string_view first = fields.front();
  if (std::string_view("+-.0123456789").find(first.front()) != std::string_view::npos) return false;
  const std::string word = lowerCase(first.substr(0, 3));
  return word != "nan" && word != "inf";
}

// The unit the header's last field names by its suffix, as "acceleration_g".
std::optional<AccelerationUnit> headerUnit(const std::vector<TextLine>& header) {
  for (auto line = header.rbegin(); line != header.rend(); ++line) {
    const std::vector<std::string_view> fields = splitFields(line->text, " \t,\"");
    if (fields.empty()) continue;
    const std::string name = lowerCase(fields.back());
    for (const AccelerationUnit& unit : kAccelerationUnits) {
      std::string suffix = "_";
      suffix += unitSlug(unit.name);
      if (name.size() > suffix.size() && name.ends_with(suffix)) return unit;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

AccelerationUnit unitOf(const std::vector<TextLine>& header, const RecordHints& hints,
                        const std::string& file) {
  const std::optional<AccelerationUnit> stated = headerUnit(header);
  if (stated && hints.unit && stated->name != hints.unit->name)
    throw InputError(lineWhere(file, header.back().number) + "the header says the values are in " +
                     std::string(stated->name) + ", not " + std::string(hints.unit->name));
  if (stated) return *stated;
  if (hints.unit) return *hints.unit;
  throw InputError(file + ": the file does not say the unit of its values (g, m/s2 or cm/s2); give it");
}

// The decimals fixed notation needs to write the token's last digit.
size_t decimalsWritten(std::string_view token) {
  return static_cast<size_t>(std::max(0, -lastDigitPower(token)));
}

struct Times {
  std::vector<double> values, halfUnits;  // each time and the rounding of its text
  std::vector<size_t> lines;
};

// How far each time may lie from its place on a step of `step`.
std::vector<double> allowedDeviations(const Times& t, double step) {
  std::vector<double> allowed;
  allowed.reserve(t.values.size());
  for (size_t i = 0; i < t.values.size(); ++i) {
    const double own = t.halfUnits[i] + kTimeTolerance * std::fabs(t.values[i]);
    const double rounding = kTimeRounding * (std::fabs(t.values[i]) + std::fabs(t.values.front()));
    allowed.push_back(std::min(own, kMostTimeDeviation * step) + rounding);
  }
  return allowed;
}

// The first sample, counted from 0, whose time is not within its allowance of
// the first time plus i steps; the number of samples when there is none.
size_t firstOffStep(const Times& t, double step, const std::vector<double>& allowed) {
  const double first = t.values.front();
  for (size_t i = 0; i < t.values.size(); ++i)
    if (!(std::fabs(t.values[i] - (first + static_cast<double>(i) * step)) <= allowed[i])) return i;
  return t.values.size();
}

// The step of the time column: `given` when every time lies on it, else the
// shortest decimal on which they all do.
double constantStep(const Times& t, std::optional<double> given, const std::string& file) {
  const size_t n = t.values.size();
  const double first = t.values.front();
  const double step = (t.values.back() - first) / static_cast<double>(n - 1);
  if (!(step > 0.0) || !std::isfinite(step))
    throw InputError(lineWhere(file, t.lines.back()) + "the time column does not advance");
  const double largest = std::max(std::fabs(first), std::fabs(t.values.back()));
  if (step < kLeastStepOfTimes * largest)
    throw InputError(lineWhere(file, t.lines.back()) + "the time step of " + shownNumber(step) +
                     " s is below a billionth of the times (up to " + shownNumber(largest) +
                     " s), too small for them to resolve");
  const std::vector<double> allowed = allowedDeviations(t, step);
  if (const size_t i = firstOffStep(t, step, allowed); i < n)
    throw InputError(lineWhere(file, t.lines[i]) + "time " + shownNumber(t.values[i]) +
                     " s is off the constant step of " + shownNumber(step) +
                     " s that the first and last times give (expected " +
                     shownNumber(first + static_cast<double>(i) * step) + " s)");
  if (given) {
    if (firstOffStep(t, *given, allowed) == n) return *given;
    throw InputError(file + ": the time column's step is " + shownNumber(step) + " s, not the " +
                     shownNumber(*given) + " s given");
  }
  for (int digits = 1; digits < kRoundTripDigits; ++digits) {
    const double shorter = roundedToDigits(step, digits);
    if (firstOffStep(t, shorter, allowed) == n) return shorter;
  }
  return step;
}

double checkedHint(double dt, const std::string& file) {
  if (!(dt > 0.0) || !std::isfinite(dt))
    throw InputError(file + ": the time step given, " + shownNumber(dt) + " s, is not a positive number");
  return dt;
}

}  // namespace

RecordedMotion parseColumns(std::string_view bytes, const std::string& file, const RecordHints& hints) {
  const std::string_view text = withoutByteOrderMark(bytes);
  const std::vector<TextLine> lines = splitLines(text);
  size_t first = 0;
  while (first < lines.size() && startsHeader(lines[first])) ++first;
  const std::vector<TextLine> header(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  if (first == lines.size()) throw InputError(file + ": no line of values");

  RecordedMotion record;
  record.unit = unitOf(header, hints, file);
  record.layout.lineEnd = std::string(lineEndOf(text));
  record.layout.byteOrderMark = text.size() != bytes.size();
  for (const TextLine& line : header) record.layout.header.emplace_back(line.text);
  const DataLine firstData = dataLine(lines[first]);
  const size_t columns = firstData.fields.size();
  if (columns != 1 && columns != 2)
    throw InputError(lineWhere(file, firstData.number) +
                     "expected time and acceleration, or acceleration alone; found " +
                     std::to_string(columns) + " fields");
  record.form = columns == 2 ? RecordForm::timeColumns : RecordForm::valueColumn;
  record.layout.separator = std::string(firstData.separator);
  Times times;
  for (size_t i = first; i < lines.size(); ++i) {
    if (trimmed(lines[i].text).empty()) continue;
    const DataLine data = dataLine(lines[i]);
    const std::string where = lineWhere(file, data.number);
    if (data.fields.size() != columns)
      throw InputError(where + "expected " + std::to_string(columns) + " fields like line " +
                       std::to_string(firstData.number) + ", found " + std::to_string(data.fields.size()));
    if (columns == 2) {
      const std::string_view time = data.fields[0];
      const std::optional<double> t = parseFiniteDecimal(time);
      if (!t) throw InputError(where + "time \"" + std::string(time) + "\" is not a finite number");
      times.values.push_back(*t);
      times.halfUnits.push_back(halfUnitOfLastDigit(time));
      times.lines.push_back(data.number);
      record.layout.timeDecimals = std::max(record.layout.timeDecimals, decimalsWritten(time));
    }
    record.samples.push_back(sampleValue(data.fields.back(), record.unit, where));
  }
  if (columns == 1) {
    if (!hints.dt)
      throw InputError(file + ": one value a line and no time column: the time step must be given");
    record.dt = checkedHint(*hints.dt, file);
    return record;
  }
  if (times.values.size() < 2) throw InputError(file + ": one sample; a time step needs at least two");
  record.dt =
      constantStep(times, hints.dt ? std::optional(checkedHint(*hints.dt, file)) : std::nullopt, file);
  record.layout.startTime = times.values.front();
  return record;
}

std::string formatColumns(const RecordedMotion& record) {
  const RecordLayout& layout = record.layout;
  std::string text(layout.byteOrderMark ? kByteOrderMark : "");
  for (const std::string& line : layout.header) text += line + layout.lineEnd;
  const size_t decimals =
      std::max({layout.timeDecimals, shortestDecimals(record.dt), shortestDecimals(layout.startTime)});
  for (size_t i = 0; i < record.samples.size(); ++i) {
    if (record.form == RecordForm::timeColumns)
      text += fixedWithDecimals(layout.startTime + static_cast<double>(i) * record.dt, decimals) +
              layout.separator;
    text += formatSample(record.samples[i] / record.unit.cmS2) + layout.lineEnd;
  }
  return text;
}

}  // namespace recordfiles
