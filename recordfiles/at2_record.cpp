#include "recordfiles/at2_record.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "recordfiles/column_record.h"
#include "recordfiles/decimal_text.h"
#include "recordfiles/input_error.h"
#include "recordfiles/record_formats.h"
#include "recordfiles/record_values.h"
#include "recordfiles/text_lines.h"

namespace recordfiles {
namespace {

constexpr size_t kHeaderLines = 4;
constexpr size_t kUnitsLine = 2, kCountLine = 3;  // indices of the third and fourth lines
constexpr std::string_view kBlanks = " \t";
const AccelerationUnit& kAt2Unit = kAccelerationUnits[0];  // g

struct CountAndStep {
  size_t count;
  double dt;
};

// The text after `word` and an equals sign, up to the next blank or comma.
std::string_view valueAfter(std::string_view line, std::string_view upperLine, std::string_view word) {
  const size_t at = upperLine.find(word);
  if (at == std::string_view::npos) return {};
  size_t start = upperLine.find_first_not_of(kBlanks, at + word.size());
  if (start == std::string_view::npos || line[start] != '=') return {};
  start = line.find_first_not_of(kBlanks, start + 1);
  if (start == std::string_view::npos) return {};
  const size_t end = std::min(line.find_first_of(" \t,", start), line.size());
  return line.substr(start, end - start);
}

std::optional<size_t> wholeNumber(std::string_view text) {
  size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "NPTS=  4000, DT= .01000 SEC" (spacing, commas and SEC as they come), or
// the older "  4000   .0100   NPTS, DT" with the numbers first.
std::optional<CountAndStep> countAndStep(std::string_view line) {
  const std::string upperLine = upperCase(line);
  std::string_view count = valueAfter(line, upperLine, "NPTS"), step = valueAfter(line, upperLine, "DT");
  if (count.empty() && step.empty()) {
    const std::vector<std::string_view> fields = splitFields(line, " \t,");
    if (fields.size() < 2) return std::nullopt;
    count = fields[0];
    step = fields[1];
  }
  const std::optional<size_t> n = wholeNumber(count);
  const std::optional<double> dt = parseFiniteDecimal(step);
  if (!n || !dt) return std::nullopt;
  return CountAndStep{*n, *dt};
}

// The word after "UNITS OF" on the units line, "G" when the line names none.
std::string statedUnits(std::string_view line) {
  const std::string upperLine = upperCase(line);
  constexpr std::string_view kUnitsOf = "UNITS OF";
  const size_t at = upperLine.find(kUnitsOf);
  if (at == std::string::npos) return "G";
  const size_t start = upperLine.find_first_not_of(kBlanks, at + kUnitsOf.size());
  if (start == std::string::npos) return "G";
  size_t end = start;
  while (end < upperLine.size() && (std::isalnum(static_cast<unsigned char>(upperLine[end])) ||
                                    upperLine[end] == '/' || upperLine[end] == '^'))
    ++end;
  return upperLine.substr(start, end - start);
}

void checkUnits(const TextLine& unitsLine, const RecordHints& hints, const std::string& file) {
  const std::string units = statedUnits(unitsLine.text);
  if (units != "G")
    throw InputError(lineWhere(file, unitsLine.number) + "the values are in " + units +
                     "; an AT2 record's accelerations are in g");
  if (hints.unit && hints.unit->name != kAt2Unit.name)
    throw InputError(file + ": an AT2 record's values are in g, not " + std::string(hints.unit->name));
}

}  // namespace

bool hasAt2CountLine(std::string_view bytes) {
  size_t start = 0;
  for (size_t i = 0; i < kCountLine; ++i) {
    start = bytes.find('\n', start);
    if (start == std::string_view::npos) return false;
    ++start;
  }
  const size_t end = std::min(bytes.find('\n', start), bytes.size());
  const std::string line = upperCase(bytes.substr(start, end - start));
  return line.find("NPTS") != std::string::npos && line.find("DT") != std::string::npos;
}

RecordedMotion parseAt2(std::string_view bytes, const std::string& file, const RecordHints& hints) {
  const std::vector<TextLine> lines = splitLines(bytes);
  if (lines.size() < kHeaderLines)
    throw InputError(file + ": an AT2 record starts with four header lines; the file has " +
                     std::to_string(lines.size()));
  const TextLine& countLine = lines[kCountLine];
  const std::optional<CountAndStep> stated = countAndStep(countLine.text);
  if (!stated)
    throw InputError(lineWhere(file, countLine.number) +
                     "expected the count and step as in \"NPTS=  4000, DT= .01000 SEC\", found \"" +
                     std::string(countLine.text) + "\"");
  if (stated->count == 0) throw InputError(lineWhere(file, countLine.number) + "NPTS is 0: no values");
  if (!(stated->dt > 0.0))
    throw InputError(lineWhere(file, countLine.number) + "DT must be a positive number of seconds");
  checkUnits(lines[kUnitsLine], hints, file);
  if (hints.dt && !(std::fabs(*hints.dt - stated->dt) <= kTimeTolerance * stated->dt))
    throw InputError(lineWhere(file, countLine.number) + "DT is " + shownNumber(stated->dt) + " s, not the " +
                     shownNumber(*hints.dt) + " s given");

  RecordedMotion record;
  record.form = RecordForm::at2;
  record.dt = stated->dt;
  record.unit = kAt2Unit;
  record.layout.lineEnd = std::string(lineEndOf(bytes));
  record.layout.statedCount = stated->count;
  record.layout.statedDt = stated->dt;
  for (size_t i = 0; i < kHeaderLines; ++i) record.layout.header.emplace_back(lines[i].text);
  size_t lastValueLine = countLine.number;
  for (size_t i = kHeaderLines; i < lines.size(); ++i) {
    const std::vector<std::string_view> fields = splitFields(lines[i].text, kBlanks);
    if (fields.empty()) continue;
    const std::string where = lineWhere(file, lines[i].number);
    if (record.samples.empty()) record.layout.valuesPerLine = fields.size();
    if (record.samples.size() + fields.size() > stated->count)
      throw InputError(where + "NPTS is " + std::to_string(stated->count) + " but this line holds value " +
                       std::to_string(stated->count + 1));
    for (std::string_view field : fields) record.samples.push_back(sampleValue(field, kAt2Unit, where));
    lastValueLine = lines[i].number;
  }
  if (record.samples.size() != stated->count)
    throw InputError(lineWhere(file, lastValueLine) + "NPTS is " + std::to_string(stated->count) +
                     " but the file holds " + std::to_string(record.samples.size()) + " values");
  return record;
}

std::string formatAt2Record(const RecordedMotion& record) {
  if (record.samples.size() != record.layout.statedCount || record.dt != record.layout.statedDt)
    throw std::invalid_argument("an AT2 record keeps the NPTS and DT of its header");
  std::string text;
  for (const std::string& line : record.layout.header) text += line + record.layout.lineEnd;
  std::vector<double> values;
  values.reserve(record.samples.size());
  for (double sample : record.samples) values.push_back(sample / record.unit.cmS2);
  return text + at2ValueLines(values, record.layout.valuesPerLine, record.layout.lineEnd);
}

}  // namespace recordfiles
