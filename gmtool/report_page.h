// The report as one self-contained HTML page: inline SVG plots and CSS, no
// scripts, no external resources, readable offline and printable.
#pragma once

#include <string>

#include "reportdata/report_data.h"

namespace gmtool {

// Plots carry stable ids and classes: <svg id="spectra">, <svg id="ratios">,
// <svg id="husid">, <svg id="fourier">, <svg id="history-K-acc|vel|disp"
// class="history"> (history-all-... for a large suite's range), and in them
// <polyline class="series motion" data-motion="K">, "series target",
// "series mean", "limit ...", and <path class="layer motions"> beyond ten motions;
// the plots of densities, pairs, dampings, a pulse and a seed as page_sections.h says.
std::string reportPage(const reportdata::ReportData& report);

}  // namespace gmtool
