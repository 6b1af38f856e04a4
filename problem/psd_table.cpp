#include "problem/psd_table.h"

#include <cmath>
#include <limits>
#include <optional>

#include "analysis/spectrum.h"
#include "problem/csv_cells.h"
#include "recordfiles/decimal_text.h"
#include "recordfiles/file_bytes.h"
#include "recordfiles/input_error.h"
#include "recordfiles/text_lines.h"

namespace problem {
namespace {

using recordfiles::InputError;
using recordfiles::lineWhere;
using recordfiles::shownNumber;

constexpr std::string_view kFrequency = "frequency_hz", kPsd = "psd_cm2_s3";
constexpr std::string_view kColumnsExplained =
    "a target density table has the columns frequency_hz and psd_cm2_s3 (one-sided, cm2/s3)";

struct Header {
  size_t columns = 0;
  size_t frequency = 0, psd = 0;  // positions
};

Header parseHeader(std::string_view line, const std::string& where) {
  const std::vector<std::string_view> names = csvCells(line);
  std::optional<size_t> frequency, psd;
  for (size_t i = 0; i < names.size(); ++i) {
    std::optional<size_t>* slot = names[i] == kFrequency ? &frequency : names[i] == kPsd ? &psd : nullptr;
    if (!slot)
      throw InputError(where + "unknown column \"" + std::string(names[i]) + "\"; " +
                       std::string(kColumnsExplained));
    if (*slot) throw InputError(where + "two " + std::string(names[i]) + " columns");
    *slot = i;
  }
  if (!frequency || !psd)
    throw InputError(where + "no " + std::string(frequency ? kPsd : kFrequency) + " column; " +
                     std::string(kColumnsExplained));
  return {names.size(), *frequency, *psd};
}

void readRow(const recordfiles::TextLine& line, const Header& header, PsdTable& table) {
  const std::string where = lineWhere(table.file, line.number);
  const std::vector<std::string_view> row = csvCells(line.text);
  if (row.size() != header.columns)
    throw InputError(where + "expected " + std::to_string(header.columns) + " cells like the header, found " +
                     std::to_string(row.size()));
  const double f = positiveCell(row[header.frequency], kFrequency, where);
  if (!table.frequencies.empty() && !risesOn(f, table.frequencies.back()))
    throw InputError(where + "frequency " + shownNumber(f) + " Hz does not increase on the " +
                     shownNumber(table.frequencies.back()) + " Hz before it, by more than a billionth");
  table.frequencies.push_back(f);
  table.psd.push_back(positiveCell(row[header.psd], kPsd, where));
}

}  // namespace

PsdTable parsePsdTable(std::string_view bytes, const std::string& file) {
  const std::vector<recordfiles::TextLine> lines =
      recordfiles::splitLines(recordfiles::withoutByteOrderMark(bytes));
  PsdTable table;
  table.file = file;
  size_t i = 0;
  while (i < lines.size() && isSkippedCsvLine(lines[i].text)) ++i;
  if (i == lines.size()) throw InputError(file + ": no header line; " + std::string(kColumnsExplained));
  const Header header = parseHeader(lines[i].text, lineWhere(file, lines[i].number));
  for (++i; i < lines.size(); ++i) {
    if (isSkippedCsvLine(lines[i].text)) continue;
    readRow(lines[i], header, table);
    if (table.firstLine == 0) table.firstLine = lines[i].number;
    table.lastLine = lines[i].number;
  }
  const size_t rows = table.frequencies.size();
  if (rows < 2)
    throw InputError(file + ": " + std::to_string(rows) + " frequenc" + (rows == 1 ? "y" : "ies") +
                     "; a target density needs at least two");
  return table;
}

PsdTable readPsdTable(const std::filesystem::path& file) {
  return parsePsdTable(recordfiles::readFileBytes(file), file.string());
}

void requirePsdCoverage(const PsdTable& table, double low, double high) {
  const double first = table.frequencies.front(), last = table.frequencies.back();
  if (low >= first && high <= last) return;
  throw InputError(lineWhere(table.file, low < first ? table.firstLine : table.lastLine) +
                   "the density runs from " + shownNumber(first) + " to " + shownNumber(last) +
                   " Hz and does not cover " + shownNumber(low) + " to " + shownNumber(high) + " Hz");
}

double psdAt(const PsdTable& table, double frequency) {
  if (!(frequency >= table.frequencies.front() && frequency <= table.frequencies.back()))
    return std::numeric_limits<double>::quiet_NaN();
  return analysis::interpolateLogLog(table.frequencies, table.psd, frequency);
}

}  // namespace problem
