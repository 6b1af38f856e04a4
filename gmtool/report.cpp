#include "gmtool/report.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <set>
#include <stdexcept>

#include "gmtool/commands.h"
#include "gmtool/report_csv.h"
#include "gmtool/report_page.h"
#include "gmtool/report_summary.h"
#include "recordfiles/atomic_write.h"
#include "recordfiles/input_error.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

// The files of a report, which alone an existing output folder may hold.
const std::set<std::string> kReportFiles = {"spectra.csv", "motions.csv", "report.html"};

double parseNumber(std::string_view text, const std::string& option, const std::string& whole) {
  double v = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    throw CommandError(option + ": \"" + whole + "\" is not LO:HI");
  return v;
}

// Replacing the output folder removes it first, so only a folder of a
// report's files (or none) is replaced: a mistyped --out never deletes data.
void requireReplaceable(const fs::path& out) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(out, error);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status))
    throw CommandError(out.string() + ": exists and is not a report folder; not replaced");
  for (const fs::directory_entry& entry : fs::directory_iterator(out, error))
    if (!entry.is_regular_file() || !kReportFiles.count(entry.path().filename().string()))
      throw CommandError(out.string() + ": holds " + entry.path().filename().string() +
                         ", which is not part of a report; not replaced");
  if (error) throw CommandError(out.string() + ": " + error.message());
}

void writeReport(const reportdata::ReportData& report, const fs::path& out) {
  recordfiles::StagedDirectory staged(out);
  recordfiles::writeFileAtomically(staged.path() / "spectra.csv", spectraCsv(report));
  recordfiles::writeFileAtomically(staged.path() / "motions.csv", motionsCsv(report));
  recordfiles::writeFileAtomically(staged.path() / "report.html", reportPage(report));
  staged.commit();
}

}  // namespace

std::pair<double, double> parseRange(const std::string& text, const std::string& option) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) throw CommandError(option + ": \"" + text + "\" is not LO:HI");
  const std::string_view all = text;
  return {parseNumber(all.substr(0, colon), option, text), parseNumber(all.substr(colon + 1), option, text)};
}

int runReport(const ReportRequest& request, std::ostream& summary) {
  const fs::path out = request.out.value_or(request.dir / "report");
  requireReplaceable(out);
  reportdata::ReportData report;
  try {
    report = reportdata::buildReport(request.dir, request.options);
    writeReport(report, out);
  } catch (const recordfiles::InputError& error) {
    throw CommandError(error.what());
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("--band: ") + error.what());
  }
  if (request.json)
    summary << summaryJson(report, out).dump(2) << '\n';
  else
    summary << summaryText(report, out);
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
                    "Spectra at 100 periods per decade over the grid's range instead of the deck's grid");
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
      const auto [lo, hi] = parseRange(*band, "--band");
      request->options.rules.band = reportdata::Band{lo, hi};
    }
    const double meanMin = request->options.rules.meanMin;
    if (!(meanMin > 0.0) || !std::isfinite(meanMin))
      throw CommandError("--mean-min: must be a positive number");
    const auto [lo, hi] = parseRange(*tolerance, "--tolerance");
    if (!(lo > -100.0 && lo <= 0.0 && hi >= 0.0))
      throw CommandError("--tolerance: LO must lie in (-100, 0] and HI be 0 or more");
    request->options.rules.lowPercent = lo;
    request->options.rules.highPercent = hi;
    return runReport(*request, std::cout);
  });
}

}  // namespace gmtool
