// gmtool report's whole work in-process, files aside: a deck of 5 motions of
// 2001 samples and 100 grid periods, its spectra on the grid or the dense
// grid (201 periods), measures, checks, both tables and the page.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "gmtool/report_csv.h"
#include "gmtool/report_page.h"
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

}  // namespace

BENCHMARK_MAIN();
