// One acceleration record written in the layouts that analysis programs read:
// the four-header-line AT2 layout, CSV with a time column, plain text with one
// value a line, and the JSON companion that says what the values are.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recordfiles {

// A record at a constant time step, its values already in `units`.
struct ExportRecord {
  std::vector<double> values;
  double dt = 0.0;          // s
  std::string units;        // "g", "m/s2", "cm/s2", or what the source's values are in
  std::string source;       // the file the values came from
  std::string description;  // what the record is, e.g. the deck's title and the motion number
};

// Header line 1: the source; 2: the description; 3: the units; 4: NPTS and
// DT as in "NPTS=  2001, DT= .01000 SEC"; then five values a line.
std::string formatAt2(const ExportRecord& record);
// The values of an AT2 record: fields of 15 characters (wider when an
// exponent needs it, always after a blank), perLine (>= 1) a line.
std::string at2ValueLines(std::span<const double> values, size_t perLine, std::string_view lineEnd);
// Header "time_s,acceleration_<units>", then time and value, one sample a line.
std::string formatCsv(const ExportRecord& record);
// One value a line.
std::string formatTxt(const ExportRecord& record);
// {"source", "description", "units", "dt", "samples", "format"} for the file `format` names.
std::string formatCompanionJson(const ExportRecord& record, std::string_view format);

// A value with 8 significant digits, e.g. "-1.2345678E-02": more than the
// 7 that the exported records promise, fewer than noise.
std::string formatSample(double value);

// The decimals of the shortest fixed text that reads back as value: a time
// column written with those of its step says every step exactly.
size_t shortestDecimals(double value);
// value in fixed notation with that many decimals.
std::string fixedWithDecimals(double value, size_t decimals);

}  // namespace recordfiles
