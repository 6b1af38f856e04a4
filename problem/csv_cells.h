// The cells of one line of a table given as CSV, as the target tables
// (spectra, densities) are read: comma-separated, each cell without blanks
// and enclosing double quotes; blank lines and lines starting with '#' are
// not part of the table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace problem {

std::vector<std::string_view> csvCells(std::string_view line);

// A blank line or a comment, which a table skips.
bool isSkippedCsvLine(std::string_view line);

// Each row's abscissa (a period, a frequency) must rise on the one before by
// more than this share of it: closer rows leave the log-log interpolation
// between them to the rounding of their logarithms.
inline constexpr double kLeastTableRise = 1e-9;
bool risesOn(double value, double previous);

// The cell `text` of `column` as a finite positive number; otherwise throws
// recordfiles::InputError, its message led by `where` (the file and line).
double positiveCell(std::string_view text, std::string_view column, const std::string& where);

}  // namespace problem
