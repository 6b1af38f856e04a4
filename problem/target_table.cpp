#include "problem/target_table.h"

#include <cmath>

#include "problem/csv_cells.h"
#include "problem/pseudo_velocity.h"
#include "recordfiles/decimal_text.h"
#include "recordfiles/file_bytes.h"
#include "recordfiles/input_error.h"
#include "recordfiles/text_lines.h"

namespace problem {
namespace {

using recordfiles::InputError;
using recordfiles::lineWhere;
using recordfiles::shownNumber;

constexpr std::string_view kPeriod = "period_s";
constexpr std::string_view kPsa = "psa_g", kPsv = "psv_cm_s";
constexpr std::string_view kDampingMark = "_d";
constexpr std::string_view kColumnsExplained =
    "a target table has period_s and value columns psa_g or psv_cm_s, each optionally for one damping "
    "ratio, as psa_g_d0.05";

enum class Quantity { psa, psv };

struct ValueColumn {
  Quantity quantity;
  std::optional<double> damping;
  std::string name;
};

struct Header {
  size_t periodIndex = 0;
  std::vector<std::optional<ValueColumn>> columns;  // by position; none for the period column
};

std::optional<ValueColumn> valueColumn(std::string_view name, const std::string& where) {
  for (const auto& [prefix, quantity] : {std::pair{kPsa, Quantity::psa}, std::pair{kPsv, Quantity::psv}}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    if (rest.empty()) return ValueColumn{quantity, std::nullopt, std::string(name)};
    if (!rest.starts_with(kDampingMark)) continue;
    const std::string_view number = rest.substr(kDampingMark.size());
    const std::optional<double> damping = recordfiles::parseFiniteDecimal(number);
    if (!damping || number.front() == '+' || number.front() == '-')
      throw InputError(where + "column \"" + std::string(name) + "\": \"" + std::string(number) +
                       "\" after _d is not a damping ratio");
    if (!(*damping > 0.0 && *damping < 1.0))
      throw InputError(where + "column \"" + std::string(name) + "\": damping " + shownNumber(*damping) +
                       " is not a ratio between 0 and 1 (5 % is d0.05)");
    return ValueColumn{quantity, damping, std::string(name)};
  }
  return std::nullopt;
}

void requireDistinctDampings(const std::vector<const ValueColumn*>& values, const std::string& where) {
  for (size_t i = 0; i < values.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      const ValueColumn &a = *values[j], &b = *values[i];
      if (a.damping.has_value() != b.damping.has_value())
        throw InputError(where + "column " + (a.damping ? b.name : a.name) + " has no damping but " +
                         (a.damping ? a.name : b.name) +
                         " has one: give every value column its damping, or use one column without");
      if (a.damping == b.damping)
        throw InputError(
            where + "columns " + a.name + " and " + b.name + " are both " +
            (a.damping ? "for damping " + shownNumber(*a.damping) : std::string("without a damping")));
    }
}

Header parseHeader(std::string_view line, const std::string& where) {
  Header header;
  std::optional<size_t> period;
  std::vector<const ValueColumn*> values;
  const std::vector<std::string_view> names = csvCells(line);
  header.columns.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == kPeriod) {
      if (period) throw InputError(where + "two period_s columns");
      period = i;
      header.columns.emplace_back();
      continue;
    }
    header.columns.push_back(valueColumn(names[i], where));
    if (!header.columns.back())
      throw InputError(where + "unknown column \"" + std::string(names[i]) + "\"; " +
                       std::string(kColumnsExplained));
  }
  if (!period) throw InputError(where + "no period_s column; " + std::string(kColumnsExplained));
  header.periodIndex = *period;
  for (const std::optional<ValueColumn>& c : header.columns)
    if (c) values.push_back(&*c);
  if (values.empty())
    throw InputError(where + "no psa_g or psv_cm_s column; " + std::string(kColumnsExplained));
  requireDistinctDampings(values, where);
  return header;
}

void readRow(const recordfiles::TextLine& line, const Header& header, TargetTable& table) {
  const std::string where = lineWhere(table.file, line.number);
  const std::vector<std::string_view> row = csvCells(line.text);
  if (row.size() != header.columns.size())
    throw InputError(where + "expected " + std::to_string(header.columns.size()) +
                     " cells like the header, found " + std::to_string(row.size()));
  const double period = positiveCell(row[header.periodIndex], kPeriod, where);
  const std::vector<double>& periods = table.curves.front().periods;
  if (!periods.empty() && !risesOn(period, periods.back()))
    throw InputError(where + "period " + shownNumber(period) + " s does not increase on the " +
                     shownNumber(periods.back()) + " s before it, by more than a billionth");
  size_t curve = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    if (!header.columns[i]) continue;
    const ValueColumn& column = *header.columns[i];
    const double value = positiveCell(row[i], column.name, where);
    const double psv = column.quantity == Quantity::psv ? value : pseudoVelocity(value, period);
    if (!std::isfinite(psv))
      throw InputError(where + column.name + " " + std::string(row[i]) + " is beyond any spectrum");
    table.curves[curve].periods.push_back(period);
    table.curves[curve].psv.push_back(psv);
    ++curve;
  }
}

}  // namespace

TargetTable parseTargetTable(std::string_view bytes, const std::string& file) {
  const std::vector<recordfiles::TextLine> lines =
      recordfiles::splitLines(recordfiles::withoutByteOrderMark(bytes));
  TargetTable table;
  table.file = file;
  size_t i = 0;
  while (i < lines.size() && isSkippedCsvLine(lines[i].text)) ++i;
  if (i == lines.size()) throw InputError(file + ": no header line; " + std::string(kColumnsExplained));
  table.headerLine = lines[i].number;
  const Header header = parseHeader(lines[i].text, lineWhere(file, table.headerLine));
  for (const std::optional<ValueColumn>& c : header.columns)
    if (c) table.curves.push_back({c->name, c->damping, {}, {}});
  for (++i; i < lines.size(); ++i) {
    if (isSkippedCsvLine(lines[i].text)) continue;
    readRow(lines[i], header, table);
    if (table.firstLine == 0) table.firstLine = lines[i].number;
    table.lastLine = lines[i].number;
  }
  const size_t rows = table.curves.front().periods.size();
  if (rows < 2)
    throw InputError(file + ": " + std::to_string(rows) + " period" + (rows == 1 ? "" : "s") +
                     "; a target spectrum needs at least two");
  return table;
}

TargetTable readTargetTable(const std::filesystem::path& file) {
  return parseTargetTable(recordfiles::readFileBytes(file), file.string());
}

const TargetCurve& curveForDamping(const TargetTable& table, double damping) {
  for (const TargetCurve& curve : table.curves)
    if (!curve.damping || *curve.damping == damping) return curve;
  std::string given;
  for (const TargetCurve& curve : table.curves)
    given += (given.empty() ? "" : ", ") + shownNumber(*curve.damping);
  throw InputError(lineWhere(table.file, table.headerLine) + "no column for damping " + shownNumber(damping) +
                   "; the table has columns for " + given);
}

void requireCoverage(const TargetTable& table, const TargetCurve& curve, double shortest, double longest) {
  const double first = curve.periods.front(), last = curve.periods.back();
  if (shortest >= first && longest <= last) return;
  throw InputError(lineWhere(table.file, shortest < first ? table.firstLine : table.lastLine) + curve.column +
                   " runs from " + shownNumber(first) + " to " + shownNumber(last) +
                   " s and does not cover " + shownNumber(shortest) + " to " + shownNumber(longest) + " s");
}

}  // namespace problem
