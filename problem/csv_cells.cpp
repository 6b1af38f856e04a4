#include "problem/csv_cells.h"

#include <optional>

#include "recordfiles/decimal_text.h"
#include "recordfiles/input_error.h"
#include "recordfiles/text_lines.h"

namespace problem {
namespace {

std::string_view cell(std::string_view text) {
  text = recordfiles::trimmed(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return recordfiles::trimmed(text);
}

}  // namespace

std::vector<std::string_view> csvCells(std::string_view line) {
  std::vector<std::string_view> all;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    all.push_back(
        cell(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) return all;
    start = comma + 1;
  }
}

bool isSkippedCsvLine(std::string_view line) {
  const std::string_view text = recordfiles::trimmed(line);
  return text.empty() || text.front() == '#';
}

bool risesOn(double value, double previous) { return value > previous * (1.0 + kLeastTableRise); }

double positiveCell(std::string_view text, std::string_view column, const std::string& where) {
  const std::optional<double> value = recordfiles::parseFiniteDecimal(text);
  if (!value)
    throw recordfiles::InputError(where + std::string(column) + " \"" + std::string(text) +
                                  "\" is not a finite number");
  if (!(*value > 0.0))
    throw recordfiles::InputError(where + std::string(column) + " must be positive, found " +
                                  std::string(text));
  return *value;
}

}  // namespace problem
