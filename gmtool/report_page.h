// The report as one self-contained HTML page: inline SVG plots and CSS, no
// scripts, no external resources, readable offline and printable.
#pragma once

#include <string>

#include "reportdata/report_data.h"

namespace gmtool {

// Plots carry stable ids and classes: <svg id="spectra">, <svg id="ratios">,
// <svg id="history-K-acc|vel|disp" class="history">, and in them
// <polyline class="series motion" data-motion="K">, "series target",
// "series mean".
std::string reportPage(const reportdata::ReportData& report);

}  // namespace gmtool
