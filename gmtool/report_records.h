// gmtool report --records: recorded motions and a target read as gmtool
// refine reads them, made into the suite a report is drawn from.
#pragma once

#include <ostream>

#include "gmtool/report.h"
#include "reportdata/report_data.h"

namespace gmtool {

struct RecordsReport {
  reportdata::RecordSuite suite;
  reportdata::Band band;  // --band, or the target's coverage from 4 dt up
};

// Reads and checks the records and the target before any work: the records
// must split into the --components asked, and share one step and length
// (the page draws them on one time axis). The spectra are taken at
// reportdata::kDensePerDecade periods per decade over the band. Periods of
// the target below 4 dt are skipped with a line on `warnings`. Throws
// CommandError or recordfiles::InputError (status 2).
RecordsReport readRecordsReport(const ReportRequest& request, std::ostream& warnings);

}  // namespace gmtool
