// A recorded ground motion read from the files engineers exchange: PEER's AT2
// layout, two columns of time and acceleration (text or CSV), or one value a
// line at a given step; and written back in the form it came in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recordfiles/acceleration_units.h"

namespace recordfiles {

enum class RecordForm {
  at2,          // four header lines, NPTS and DT on the fourth, values in g, any count a line
  timeColumns,  // time and acceleration a line, blank- or comma-separated
  valueColumn,  // acceleration alone, one a line, at a step given from outside
};

// What writing the record back in its own form keeps from the file it was read from.
struct RecordLayout {
  std::vector<std::string> header;  // the lines before the first value, as read (AT2: the four)
  std::string lineEnd = "\n";       // "\n" or "\r\n", as the file's first line ends
  bool byteOrderMark = false;       // text: the file starts with UTF-8's, kept
  size_t valuesPerLine = 1;         // AT2: as on the first line of values
  size_t statedCount = 0;           // AT2: NPTS as the header states it
  double statedDt = 0.0;            // AT2: DT as the header states it, s
  std::string separator;            // time columns: between time and value, as on the first data line
  double startTime = 0.0;           // time columns: the first sample's, s
  size_t timeDecimals = 0;          // time columns: as many as the finest time written has
};

struct RecordedMotion {
  std::string name;             // the file's name, which a refined copy keeps
  double dt = 0.0;              // s
  std::vector<double> samples;  // cm/s2
  RecordForm form = RecordForm::at2;
  AccelerationUnit unit{"cm/s2", 1.0};  // the unit of the file's values
  RecordLayout layout;
};

// What the caller knows about a record that its file may not say.
struct RecordHints {
  std::optional<AccelerationUnit> unit;  // must agree with a unit the file states
  std::optional<double> dt;              // s; needed for one value a line, checked against a time column
};

// Reads a record. An AT2 file is one named *.AT2 (any case) or one whose
// fourth line holds NPTS and DT; any other file is text, its form taken from
// the number of fields of its first line of values. Throws InputError naming
// the file and line for anything that is not one whole, finite, non-zero
// record at a constant step.
RecordedMotion readRecordedMotion(const std::filesystem::path& file, const RecordHints& hints);

// The same from the file's bytes; `file` names it in messages and gives the record its name.
RecordedMotion parseRecordedMotion(std::string_view bytes, const std::filesystem::path& file,
                                   const RecordHints& hints);

// The record in its own form and layout, its samples converted back to its
// unit and written with 8 significant digits (formatSample): reading the
// result gives the same samples whenever the file's values had at most 8.
// The samples may have changed; an AT2 record keeps its header, so its number
// of samples and step may not (std::invalid_argument when they have).
std::string formatRecordedMotion(const RecordedMotion& record);

}  // namespace recordfiles
