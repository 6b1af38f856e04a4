// What the design codes' rules read of a report (code_checks.h).
#pragma once

#include "reportdata/code_checks.h"
#include "reportdata/report_data.h"

namespace reportdata {

// Spectra, zero-period values, time step, durations (the record's length,
// the 5-75 % Arias duration, the envelope's stationary part), the densities
// when computed and every two components' whole-record correlation.
SuiteFacts suiteFacts(const ReportData& report);

}  // namespace reportdata
