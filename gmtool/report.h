// gmtool report: the spectra, record measures and acceptance checks of a
// run, as two CSV tables and one HTML page, with a summary on standard output.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "reportdata/report_data.h"

namespace gmtool {

struct ReportRequest {
  std::filesystem::path dir = ".";  // holds "DATA" and "ACCRES"
  // RUN2 [RUN3]: further run folders, motion k of each a component of group k
  std::vector<std::filesystem::path> componentDirs;
  // Recorded motions instead of a run folder's, against a target table or a
  // problem file's target, read as gmtool refine reads them.
  std::vector<std::filesystem::path> records;
  std::optional<std::string> units;  // of records that do not state one
  std::optional<double> dt;          // s, of records of one value a line
  std::optional<std::filesystem::path> target;
  std::optional<double> damping;             // default the table's one damping, or 5 %
  std::optional<std::string> band;           // "LO:HI" as given, which also sets options.rules.band
  std::optional<std::filesystem::path> out;  // default dir/report
  reportdata::ReportOptions options;
  bool json = false;      // the summary as one JSON object
  bool require = false;   // status 1 when a check fails
  std::string psdTarget;  // the target density: "rg1.60" or a table FILE.csv; empty: none
};

// Writes the report into the output folder, whole or not at all, and the
// summary on `summary`, warnings on `warnings`. Returns the exit status;
// throws CommandError for input it cannot use.
int runReport(const ReportRequest& request, std::ostream& summary, std::ostream& warnings);

}  // namespace gmtool
