// gmtool report's whole work in-process, files aside: a deck of 5 motions of
// 2001 samples and 100 grid periods, its spectra on the grid or the dense
// grid (201 periods), measures, checks, both tables and the page; and a
// suite of 1000 motions of 2501 samples on 201 grid periods (100 a decade)
// on 1 to all threads: the command in-process, and its work phase by phase.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "gmtool/report.h"
#include "gmtool/report_csv.h"
#include "gmtool/report_page.h"
#include "gmtool/report_summary.h"
#include "recordfiles/accres.h"
#include "reportdata/report_data.h"

namespace {

constexpr int kMotions = 5;
// Stand-in records: decaying sums of three sines, cm/s2; the work depends on
// the record's length and the periods alone.
recordfiles::Motion standInMotion(int samples, double dt, int seed) {
  recordfiles::Motion a(static_cast<size_t>(samples));
  for (size_t i = 0; i < a.size(); ++i) {
    const double t = static_cast<double>(i) * dt;
    a[i] = 300.0 * std::exp(-0.15 * t) *
           (std::sin(7.0 * t + seed) + 0.5 * std::sin(19.0 * t + 2.0 * seed) + 0.3 * std::sin(43.0 * t));
  }
  return a;
}

void BM_Report(benchmark::State& state) {
  const deckinspection::LoadedDeck deck =
      deckinspection::loadDeck(std::string(BENCH_DATA_DIR) + "/report_5x2001_100.DATA");
  const deckinspection::DeckSummary summary = deckinspection::summarizeDeck(deck, "DATA");
  std::vector<recordfiles::Motion> motions;
  for (int m = 0; m < kMotions; ++m) motions.push_back(standInMotion(summary.samples, summary.dt, m));
  reportdata::ReportOptions options;
  options.dense = state.range(0) != 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const reportdata::ReportData report = reportdata::buildReport(deck, summary, motions, options);
    bytes = gmtool::spectraCsv(report).size() + gmtool::motionsCsv(report).size() +
            gmtool::reportPage(report).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Report)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The large suite as a run folder: the deck and its "ACCRES" of stand-in
// motions, written once into a scratch folder.
struct LargeSuite {
  std::filesystem::path dir;
  deckinspection::LoadedDeck deck;
  deckinspection::DeckSummary summary;
  std::vector<recordfiles::Motion> motions;

  LargeSuite()
      : dir(std::filesystem::temp_directory_path() / ("gm-report-bench-" + std::to_string(::getpid()))),
        deck(deckinspection::loadDeck(std::string(BENCH_DATA_DIR) + "/report_1000x2501_201.DATA")),
        summary(deckinspection::summarizeDeck(deck, "DATA")) {
    for (int m = 0; m < summary.motions; ++m)
      motions.push_back(standInMotion(summary.samples, summary.dt, m));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(BENCH_DATA_DIR) + "/report_1000x2501_201.DATA", dir / "DATA",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "ACCRES", std::ios::binary) << recordfiles::formatAccres(motions);
  }
  ~LargeSuite() { std::filesystem::remove_all(dir); }
};

const LargeSuite& largeSuite() {
  static const LargeSuite suite;
  return suite;
}

reportdata::ReportOptions withJobs(int jobs) {
  reportdata::ReportOptions o;
  o.jobs = jobs;
  return o;
}

// `gmtool report DIR --json` in-process, files written into DIR/report:
// read the run folder, compute, format and write.
void BM_ReportLargeSuite(benchmark::State& state) {
  const LargeSuite& suite = largeSuite();
  gmtool::ReportRequest request;
  request.dir = suite.dir;
  request.json = true;
  request.options = withJobs(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream summary, warnings;
    benchmark::DoNotOptimize(gmtool::runReport(request, summary, warnings));
    bytes = summary.str().size();
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}

// The same phase by phase: 0 reading "ACCRES", 1 the report's data (spectra,
// measures, ratios, checks), 2 the two tables, 3 the page, 4 the JSON summary.
void BM_ReportLargeSuitePhase(benchmark::State& state) {
  const LargeSuite& suite = largeSuite();
  const int phase = static_cast<int>(state.range(0));
  const reportdata::ReportOptions options = withJobs(static_cast<int>(state.range(1)));
  const reportdata::ReportData report =
      reportdata::buildReport(suite.deck, suite.summary, suite.motions, options);
  for (auto _ : state) {
    switch (phase) {
      case 0:
        benchmark::DoNotOptimize(recordfiles::readAccres(suite.dir / "ACCRES", suite.summary.samples,
                                                         suite.summary.motions, options.jobs));
        break;
      case 1:
        benchmark::DoNotOptimize(reportdata::buildReport(suite.deck, suite.summary, suite.motions, options));
        break;
      case 2:
        benchmark::DoNotOptimize(gmtool::spectraCsv(report).size() + gmtool::motionsCsv(report).size());
        break;
      case 3:
        benchmark::DoNotOptimize(gmtool::reportPage(report));
        break;
      default:
        benchmark::DoNotOptimize(gmtool::summaryJson(report, suite.dir).dump(2));
    }
  }
}

int allCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

BENCHMARK(BM_ReportLargeSuite)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(4)
    ->Arg(allCores())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReportLargeSuitePhase)
    ->ArgNames({"phase", "jobs"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, allCores()}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
