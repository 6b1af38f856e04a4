// A target spectrum given as a table (CSV): a header naming the columns, then
// one period a line. Columns: period_s, and one or more value columns, psa_g
// (pseudo-acceleration, g) or psv_cm_s (pseudo-velocity, cm/s), each
// optionally for one damping ratio named by its suffix, as psa_g_d0.02 (the
// suffix read as a number, so d0.1 and d0.10 are the same damping).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace problem {

// One value column: the target at one damping, as the deck holds a target.
struct TargetCurve {
  std::string column;             // its header, e.g. "psa_g_d0.02"
  std::optional<double> damping;  // ratio to critical; none for a column without a suffix
  std::vector<double> periods;    // s, increasing
  std::vector<double> psv;        // cm/s, positive; interpolated log-log between the periods
};

struct TargetTable {
  std::string file;  // as messages name it
  std::vector<TargetCurve> curves;
  size_t headerLine = 0, firstLine = 0, lastLine = 0;  // of the header and of the first and last periods
};

// Throws recordfiles::InputError naming the file and line for an unknown,
// repeated or missing column, value columns with and without a damping
// together, a cell that is not a finite number, periods that do not increase,
// values that are not positive, or fewer than two periods.
TargetTable parseTargetTable(std::string_view bytes, const std::string& file);
TargetTable readTargetTable(const std::filesystem::path& file);

// The curve for `damping`: the column named for it, or the table's one column
// without a damping, which stands for whatever damping is matched. Throws
// InputError naming the header line when the table has columns for other
// dampings only.
const TargetCurve& curveForDamping(const TargetTable& table, double damping);

// Throws InputError naming the file and line when the curve does not reach
// from `shortest` to `longest` (s).
void requireCoverage(const TargetTable& table, const TargetCurve& curve, double shortest, double longest);

}  // namespace problem
