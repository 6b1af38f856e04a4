#include "gmtool/report.h"

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "gmtool/commands.h"
#include "gmtool/output_folder.h"
#include "gmtool/range_option.h"
#include "gmtool/report_csv.h"
#include "gmtool/report_page.h"
#include "gmtool/report_summary.h"

namespace gmtool {
namespace {

// The files of a report, which alone an existing output folder may hold.
constexpr const char* kSpectraFile = "spectra.csv";
constexpr const char* kMotionsFile = "motions.csv";
constexpr const char* kPageFile = "report.html";

bool isReportFile(std::string_view name) {
  return name == kSpectraFile || name == kMotionsFile || name == kPageFile;
}

void writeReport(const reportdata::ReportData& report, OutputFolder& folder) {
  folder.write(kSpectraFile, spectraCsv(report));
  folder.write(kMotionsFile, motionsCsv(report));
  folder.write(kPageFile, reportPage(report));
  folder.commit();
}

}  // namespace

int runReport(const ReportRequest& request, std::ostream& summary) {
  OutputFolder folder(request.out.value_or(request.dir / "report"), request.dir, {"a report", isReportFile});
  reportdata::ReportData report;
  try {
    report = reportdata::buildReport(request.dir, request.options);
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("--band: ") + error.what());
  }
  writeReport(report, folder);
  if (request.json)
    summary << summaryJson(report, folder.path()).dump(2) << '\n';
  else
    summary << summaryText(report, folder.path());
  return request.require && !report.passed ? kProblemFound : kSuccess;
}

void addReportCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand("report",
                                         "Spectra, record measures and acceptance checks of a run: writes "
                                         "spectra.csv, motions.csv and report.html "
                                         "into OUT and prints a summary.");
  auto request = std::make_shared<ReportRequest>();
  auto band = std::make_shared<std::string>();
  auto tolerance = std::make_shared<std::string>("-10:30");
  auto out = std::make_shared<std::string>();
  command->add_option("DIR", request->dir, "Folder holding DATA and ACCRES")->capture_default_str();
  command->add_option("--out", *out, "Folder the report is written to (default: DIR/report)");
  command->add_flag("--dense", request->options.dense,
                    "Spectra at 100 periods per decade over the grid's range instead of the deck's grid, and "
                    "each motion's ratio min and max its true extremes over the band, between periods too");
  command->add_option("--band", *band, "Periods LO:HI in s the checks cover (default: the grid's range)");
  command
      ->add_option("--mean-min", request->options.rules.meanMin,
                   "The suite mean must not fall below this fraction of the target in the band")
      ->capture_default_str();
  command
      ->add_option("--tolerance", *tolerance,
                   "Each motion must stay within LO:HI percent of the target in the band")
      ->capture_default_str();
  command->add_flag("--require", request->require, "Exit with status 1 when a check fails");
  command->add_flag("--json", request->json, "Print the summary as one JSON object instead of a table");
  dispatch.bind(command, [request, band, tolerance, out]() -> int {
    if (!out->empty()) request->out = *out;
    if (!band->empty()) {
      const Range r = parseRange(*band, "--band");
      request->options.rules.band = reportdata::Band{r.lo, r.hi};
    }
    const double meanMin = request->options.rules.meanMin;
    if (!(meanMin > 0.0) || !std::isfinite(meanMin))
      throw CommandError("--mean-min: must be a positive number");
    const Range percent = parseRange(*tolerance, "--tolerance");
    if (!(percent.lo > -100.0 && percent.lo <= 0.0 && percent.hi >= 0.0))
      throw CommandError("--tolerance: LO must lie in (-100, 0] and HI be 0 or more");
    request->options.rules.lowPercent = percent.lo;
    request->options.rules.highPercent = percent.hi;
    return runReport(*request, std::cout);
  });
}

}  // namespace gmtool
