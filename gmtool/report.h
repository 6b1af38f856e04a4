// gmtool report: the spectra, record measures and acceptance checks of a
// run, as two CSV tables and one HTML page, with a summary on standard output.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "reportdata/report_data.h"

namespace gmtool {

struct ReportRequest {
  std::filesystem::path dir = ".";           // holds "DATA" and "ACCRES"
  std::optional<std::filesystem::path> out;  // default dir/report
  reportdata::ReportOptions options;
  bool json = false;      // the summary as one JSON object
  bool require = false;   // status 1 when a check fails
  std::string psdTarget;  // the target density: "rg1.60" or a table FILE.csv; empty: none
};

// Writes the report into the output folder, whole or not at all, and the
// summary on `summary`. Returns the exit status; throws CommandError for
// input it cannot use.
int runReport(const ReportRequest& request, std::ostream& summary);

}  // namespace gmtool
