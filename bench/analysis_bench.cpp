// The analysis library's response spectrum on the records of the SPECT
// benchmark (300 periods, 5 % damping), reported per oscillator sub-step.
#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/oscillator.h"
#include "analysis/spectrum.h"
#include "records.h"

namespace {

constexpr double kCmPerG = 981.0;  // 1 g in cm/s2
constexpr double kDt = 0.01;       // sample interval of both records, s
constexpr double kDamping = 0.05;

// The free vibration after the record depends on the response, so the
// sub-steps are counted from a run.
void runAnalysisSpectrum(benchmark::State& state, const char* record, double scale) {
  std::vector<double> acc = bench::readValues(record);
  for (double& a : acc) a *= scale;
  const std::vector<double> periods = bench::readValues("periods_300.txt");
  double steps = 0;
  for (double period : periods)
    steps += static_cast<double>(analysis::peakResponse(acc, kDt, period, kDamping).steps);
  for (auto _ : state) {
    std::vector<analysis::SpectrumPoint> s = analysis::responseSpectrum(acc, kDt, periods, kDamping);
    benchmark::DoNotOptimize(s.data());
    benchmark::ClobberMemory();
  }
  state.counters["steps"] = steps;
  state.counters["time/step"] = benchmark::Counter(steps * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnalysisSpectrumSynthetic8000(benchmark::State& state) {
  runAnalysisSpectrum(state, "synthetic_8000_dt0p01.txt", 1.0);
}
void BM_AnalysisSpectrumElCentro(benchmark::State& state) {
  runAnalysisSpectrum(state, "elcentro1940_ns_ielc180_g.txt", kCmPerG);
}

BENCHMARK(BM_AnalysisSpectrumSynthetic8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisSpectrumElCentro)->Unit(benchmark::kMillisecond);

}  // namespace
