#include "recordfiles/record_formats.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <system_error>

#include "recordfiles/acceleration_units.h"
#include "recordfiles/text_lines.h"

namespace recordfiles {
namespace {

constexpr int kSampleDigitsAfterPoint = 7;  // 8 significant digits
constexpr size_t kAt2FieldWidth = 15;
constexpr size_t kAt2ValuesPerLine = 5;
constexpr size_t kAt2CountWidth = 6;    // NPTS=  2001
constexpr size_t kAt2StepDecimals = 5;  // DT= .01000

// The shortest decimal that reads back as value, fixed notation.
std::string shortestFixed(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

size_t decimalsOf(const std::string& fixed) {
  const size_t point = fixed.find('.');
  return point == std::string::npos ? 0 : fixed.size() - point - 1;
}

std::string rightAligned(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The time step as AT2 readers expect it: at least five decimals, no zero
// before the point, and every digit the step needs to read back exactly.
std::string at2Step(double dt) {
  std::string text = shortestFixed(dt);
  if (text.find('.') == std::string::npos) text += '.';
  text.append(kAt2StepDecimals - std::min(kAt2StepDecimals, decimalsOf(text)), '0');
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  return text;
}

// A header line stays one line whatever a path or a title holds.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

size_t shortestDecimals(double value) { return decimalsOf(shortestFixed(value)); }

std::string fixedWithDecimals(double value, size_t decimals) {
  constexpr size_t kIntegerDigits = 310;  // the largest double has 309, and a sign
  std::string text(kIntegerDigits + 1 + decimals, '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed,
                                    static_cast<int>(decimals));
  text.resize(static_cast<size_t>(result.ptr - text.data()));
  return text;
}

std::string formatSample(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                    kSampleDigitsAfterPoint);
  std::string text(buffer, result.ptr);
  std::replace(text.begin(), text.end(), 'e', 'E');
  return text;
}

std::string at2ValueLines(std::span<const double> values, size_t perLine, std::string_view lineEnd) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    std::string field = rightAligned(formatSample(values[i]), kAt2FieldWidth);
    if (field.front() != ' ') field.insert(0, 1, ' ');  // a field never runs into its neighbour
    text += field;
    if ((i + 1) % perLine == 0 || i + 1 == values.size()) text += lineEnd;
  }
  return text;
}

std::string formatAt2(const ExportRecord& record) {
  std::string text;
  text += oneLine(record.source) + '\n';
  text += oneLine(record.description) + '\n';
  text += "ACCELERATION TIME HISTORY IN UNITS OF " + oneLine(upperCase(record.units)) + '\n';
  text += "NPTS=" + rightAligned(std::to_string(record.values.size()), kAt2CountWidth) +
          ", DT= " + at2Step(record.dt) + " SEC\n";
  text += at2ValueLines(record.values, kAt2ValuesPerLine, "\n");
  return text;
}

std::string formatCsv(const ExportRecord& record) {
  const size_t decimals = shortestDecimals(record.dt);
  std::string text = "time_s,acceleration_" + unitSlug(record.units) + '\n';
  for (size_t i = 0; i < record.values.size(); ++i)
    text += fixedWithDecimals(static_cast<double>(i) * record.dt, decimals) + ',' +
            formatSample(record.values[i]) + '\n';
  return text;
}

std::string formatTxt(const ExportRecord& record) {
  std::string text;
  for (double value : record.values) text += formatSample(value) + '\n';
  return text;
}

std::string formatCompanionJson(const ExportRecord& record, std::string_view format) {
  nlohmann::ordered_json json;
  json["source"] = record.source;
  json["description"] = record.description;
  json["format"] = format;
  json["units"] = record.units;
  json["dt"] = record.dt;
  json["samples"] = record.values.size();
  // A deck title may hold any bytes; JSON text must be UTF-8.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

}  // namespace recordfiles
