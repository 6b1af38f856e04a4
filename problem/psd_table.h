// A target power spectral density given as a table (CSV): a header naming the
// columns frequency_hz and psd_cm2_s3 (one-sided, per unit circular
// frequency, as the density check reads a record's), then one frequency a
// line; between its rows the density is interpolated log-log.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace problem {

struct PsdTable {
  std::string file;                    // as messages name it
  std::vector<double> frequencies;     // Hz, increasing
  std::vector<double> psd;             // cm2/s3, positive
  size_t firstLine = 0, lastLine = 0;  // of the first and last frequencies
};

// Throws recordfiles::InputError naming the file and line for a missing,
// unknown or repeated column, a row of another cell count than the header, a
// cell that is not a finite number, a frequency or density that is not
// positive, frequencies that do not increase, or fewer than two rows.
PsdTable parsePsdTable(std::string_view bytes, const std::string& file);
PsdTable readPsdTable(const std::filesystem::path& file);

// Throws InputError naming the first or last row when the table does not
// reach from `low` to `high` Hz.
void requirePsdCoverage(const PsdTable& table, double low, double high);

// The density at `frequency` Hz, interpolated log-log between the rows; NaN
// outside the table, where it states none.
double psdAt(const PsdTable& table, double frequency);

}  // namespace problem
