#include "gmtool/report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "gmtool/commands.h"
#include "gmtool/output_folder.h"
#include "gmtool/pulse_file.h"
#include "gmtool/range_option.h"
#include "gmtool/record_options.h"
#include "gmtool/report_csv.h"
#include "gmtool/report_page.h"
#include "gmtool/report_records.h"
#include "gmtool/report_summary.h"
#include "problem/design_psd.h"
#include "problem/psd_table.h"
#include "recordfiles/file_bytes.h"
#include "runtime/parallel_for.h"

namespace gmtool {
namespace {

// The files of a report, which alone an existing output folder may hold.
constexpr const char* kSpectraFile = "spectra.csv";
constexpr const char* kMotionsFile = "motions.csv";
constexpr const char* kPageFile = "report.html";
constexpr const char* kPairsFile = "pairs.csv";  // with components
constexpr const char* kPsdFile = "psd.csv";      // with --psd or a code that checks the density

bool isReportFile(std::string_view name) {
  return name == kSpectraFile || name == kMotionsFile || name == kPageFile || name == kPairsFile ||
         name == kPsdFile;
}

// A file's name and its text; the summary has no name.
struct Formatted {
  const char* file;
  std::string text;
};

// The report's files in the order they are written, then the summary: each
// one string of its own, formatted side by side.
std::vector<Formatted> formatReport(const reportdata::ReportData& report, const ReportRequest& request,
                                    const std::filesystem::path& out) {
  std::vector<std::pair<const char*, std::function<std::string()>>> parts = {
      {kSpectraFile, [&] { return spectraCsv(report); }}, {kMotionsFile, [&] { return motionsCsv(report); }}};
  if (!report.pairs.empty()) parts.emplace_back(kPairsFile, [&] { return pairsCsv(report); });
  if (report.psd) parts.emplace_back(kPsdFile, [&] { return psdCsv(*report.psd); });
  parts.emplace_back(kPageFile, [&] { return reportPage(report); });
  parts.emplace_back(nullptr, [&] {
    return request.json ? summaryJson(report, out).dump(2) + '\n' : summaryText(report, out);
  });
  std::vector<Formatted> texts(parts.size());
  runtime::parallelFor(parts.size(), report.options.jobs, [&](size_t i) {
    texts[i] = {parts[i].first, parts[i].second()};
  });
  return texts;
}

// The codes in the order first asked, each once.
std::vector<std::string> distinctCodes(const std::vector<std::string>& asked) {
  std::vector<std::string> codes;
  for (const std::string& c : asked)
    if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
  return codes;
}

// The target density a code's density rule is held to: by name, or a table
// (FILE.csv), which must cover the band the rule checks and holds whatever
// the record's peak acceleration.
std::function<double(double, double)> chosenTargetPsd(const std::string& name,
                                                      const reportdata::NuclearRules& rules) {
  if (name.empty()) return {};
  if (name == "rg1.60") return problem::rg160TargetPsd;
  if (!name.ends_with(".csv"))
    throw CommandError("--psd-target: \"" + name +
                       "\" is neither a known density (rg1.60) nor a table (FILE.csv)");
  problem::PsdTable table = problem::readPsdTable(name);
  problem::requirePsdCoverage(table, rules.psdLow, rules.psdHigh);
  return [table = std::move(table)](double f, double) { return problem::psdAt(table, f); };
}

void setAsce7Periods(reportdata::ReportOptions& options, const std::string& text) {
  if (text.empty()) return;
  const Range r = parseRange(text, "--period-range");
  if (!(r.lo > 0.0 && r.lo <= r.hi)) throw CommandError("--period-range: must satisfy 0 < LO <= HI");
  options.codes.asce7.periodLow = r.lo;
  options.codes.asce7.periodHigh = r.hi;
}

// What the report reads, which its output folder may not be or hold.
std::vector<std::filesystem::path> reportInputs(const ReportRequest& request) {
  if (!request.records.empty()) {
    std::vector<std::filesystem::path> inputs = request.records;
    inputs.push_back(*request.target);
    return inputs;
  }
  std::vector<std::filesystem::path> inputs{request.dir};
  inputs.insert(inputs.end(), request.componentDirs.begin(), request.componentDirs.end());
  return inputs;
}

// DIR..., or --records: one form of input.
void setInputs(ReportRequest& request, const std::vector<std::filesystem::path>& dirs) {
  if (!dirs.empty() && !request.records.empty())
    throw CommandError("DIR and --records are two inputs; give one");
  if (dirs.size() > 3)
    throw CommandError("DIR: at most three run folders (H1, H2, V), not " + std::to_string(dirs.size()));
  if (request.records.empty()) {
    const char* recordsOnly = request.target    ? "--target"
                              : request.units   ? "--units"
                              : request.dt      ? "--dt"
                              : request.damping ? "--damping"
                                                : nullptr;
    if (recordsOnly) throw CommandError(std::string(recordsOnly) + ": only with --records");
  }
  if (dirs.empty()) return;
  request.dir = dirs.front();
  request.componentDirs.assign(dirs.begin() + 1, dirs.end());
}

// The window refine held a pulse-like set's pulse in (pulse.toml beside the
// motions, the default window when never refined); none for components,
// which pulse-like does not make.
std::optional<analysis::PulseWindow> heldPulseWindow(const ReportRequest& request) {
  if (!request.componentDirs.empty()) return std::nullopt;
  const std::filesystem::path folder = request.records.empty()
                                           ? request.dir
                                           : std::filesystem::absolute(request.records.front()).parent_path();
  const std::filesystem::path file = folder / kPulseParametersFile;
  if (!std::filesystem::exists(file)) return std::nullopt;
  return heldWindow(parsePulseFile(recordfiles::readFileBytes(file), file));
}

}  // namespace

int runReport(const ReportRequest& request, std::ostream& summary, std::ostream& warnings) {
  const bool recorded = !request.records.empty();
  if (recorded && !request.target) throw CommandError("--records needs --target FILE.csv or PROBLEM.toml");
  if (recorded && !request.out) throw CommandError("--records needs --out OUT");
  reportdata::ReportOptions options = request.options;
  options.rules.pulseWindow = heldPulseWindow(request);
  OutputFolder folder(request.out.value_or(request.dir / "report"), reportInputs(request),
                      {"a report", isReportFile});
  reportdata::ReportData report;
  options.targetPsd = chosenTargetPsd(request.psdTarget, options.codes.srp);
  try {
    if (recorded) {
      RecordsReport records = readRecordsReport(request, warnings);
      options.rules.band = records.band;
      report = reportdata::buildReport(std::move(records.suite), options);
    } else if (!request.componentDirs.empty()) {
      std::vector<std::filesystem::path> dirs{request.dir};
      dirs.insert(dirs.end(), request.componentDirs.begin(), request.componentDirs.end());
      report = reportdata::buildReport(dirs, options);
    } else {
      report = reportdata::buildReport(request.dir, options);
    }
  } catch (const reportdata::OptionError& error) {
    throw CommandError(error.option + ": " + error.what());
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("--band: ") + error.what());
  }
  const std::vector<Formatted> texts = formatReport(report, request, folder.path());
  for (const Formatted& f : texts)
    if (f.file) folder.write(f.file, f.text);
  folder.commit();
  summary << texts.back().text;
  return request.require && !report.passed ? kProblemFound : kSuccess;
}

void addReportCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand("report",
                                         "Spectra, record measures and acceptance checks of a run: writes "
                                         "spectra.csv, motions.csv and report.html (with components "
                                         "pairs.csv, with densities psd.csv) into OUT and prints a summary.");
  auto request = std::make_shared<ReportRequest>();
  auto band = std::make_shared<std::string>();
  auto tolerance = std::make_shared<std::string>("-10:30");
  auto out = std::make_shared<std::string>();
  auto periodRange = std::make_shared<std::string>();
  auto t1 = std::make_shared<double>(0.0);
  auto dirs = std::make_shared<std::vector<std::filesystem::path>>();
  command
      ->add_option("DIR", *dirs,
                   "Folder holding DATA and ACCRES; two or three with --components, motion k of each "
                   "a component of group k")
      ->default_str(".");
  addRecordOptions(*command, "report", request->records, request->units, request->dt, request->target);
  command->add_option("--damping", request->damping,
                      "--records: the damping the spectra are computed at (default: the table's one damping, "
                      "or 0.05)");
  command->add_option("--out", *out,
                      "Folder the report is written to (default: DIR/report); needed with --records");
  command->add_flag("--dense", request->options.dense,
                    "Spectra at 100 periods per decade over the grid's range instead of the deck's grid, and "
                    "each motion's ratio min and max its true extremes over the band, between periods too");
  command->add_option("--band", *band,
                      "Periods LO:HI in s the checks cover (default: the grid's range); with --records the "
                      "target's periods from 4 dt up");
  command
      ->add_option("--mean-min", request->options.rules.meanMin,
                   "The suite mean must not fall below this fraction of the target in the band")
      ->capture_default_str();
  command
      ->add_option("--tolerance", *tolerance,
                   "Each motion must stay within LO:HI percent of the target in the band")
      ->capture_default_str();
  command
      ->add_option("--components", request->options.components,
                   "Take consecutive motions as pairs (2: H1, H2) or triplets (3: H1, H2, V)")
      ->check(CLI::IsMember({2, 3}));
  CLI::Option* t1Option = command->add_option(
      "--t1", *t1, "The structure's fundamental period, s (ec8; RotD100's angle in pairs.csv)");
  auto codes = std::make_shared<std::vector<std::string>>();
  command
      ->add_option("--code", *codes,
                   "Judge the suite by a design code's rules (repeatable): ec8, asce7-22, srp3.7.1, asce4-16")
      ->check(CLI::IsMember(
          std::vector<std::string>(std::begin(reportdata::kCodeNames), std::end(reportdata::kCodeNames))));
  CLI::Option* agS = command->add_option("--ag-s", request->options.codes.ec8.agS,
                                         "ec8: ag S of the site, g (default: the deck's pga)");
  command->add_option("--period-range", *periodRange,
                      "asce7-22: the period range LO:HI of 16.2.3.1, s (default: the checked band)");
  command->add_flag("--matched", request->options.codes.asce7.matched,
                    "asce7-22: the records are spectrally matched (16.2.3.3), not amplitude scaled");
  command->add_flag("--psd", request->options.psd,
                    "Write psd.csv even when no asked code checks the density");
  command->add_option("--psd-target", request->psdTarget,
                      "The target density of srp3.7.1 and asce4-16: rg1.60 (SRP 3.7.1 Appendix A, scaled "
                      "to the deck's pga) or a table FILE.csv (columns frequency_hz, psd_cm2_s3, "
                      "interpolated log-log); without it the density rule is skipped");
  command->add_option("--seed", request->options.seed,
                      "The run folder a refined run was refined from: the page sets its records beside");
  request->options.jobs = runtime::defaultJobs();
  command
      ->add_option("--jobs,-j", request->options.jobs,
                   "Motions computed at a time [default: the number of cores, here " +
                       std::to_string(request->options.jobs) + "]; the report is the same whatever it is")
      ->check(CLI::PositiveNumber);
  command->add_flag("--judge-pulse-window", request->options.rules.judgePulseWindow,
                    "For a pulse-like set (pulse.toml beside the motions): judge the generic checks over the "
                    "whole band, the pulse's window too, instead of outside the window refine held it in");
  command->add_flag("--require", request->require, "Exit with status 1 when a check fails");
  command->add_flag("--json", request->json, "Print the summary as one JSON object instead of a table");
  dispatch.bind(
      command, [request, dirs, band, tolerance, out, codes, periodRange, t1, t1Option, agS]() -> int {
        if (!out->empty()) request->out = *out;
        setInputs(*request, *dirs);
        // An ag S of 0 stands for the deck's pga; one given must be a real acceleration.
        if (agS->count() > 0 &&
            !(request->options.codes.ec8.agS > 0.0 && std::isfinite(request->options.codes.ec8.agS)))
          throw CommandError("--ag-s: must be a positive acceleration (g)");
        if (t1Option->count() > 0) request->options.t1 = *t1;
        request->options.codes.codes = distinctCodes(*codes);
        setAsce7Periods(request->options, *periodRange);
        if (!band->empty()) {
          request->band = *band;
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
        return runReport(*request, std::cout, std::cerr);
      });
}

}  // namespace gmtool
