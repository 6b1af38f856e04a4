// The analysis library's response spectrum on the records of the SPECT
// benchmark (300 periods, 5 % damping), on each kernel set this processor
// runs, reported per oscillator sub-step.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/oscillator.h"
#include "analysis/spectrum.h"
#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "records.h"

namespace {

constexpr double kCmPerG = 981.0;  // 1 g in cm/s2
constexpr double kDt = 0.01;       // sample interval of both records, s
constexpr double kDamping = 0.05;

void runAnalysisSpectrum(benchmark::State& state, const kernels::KernelSet* set, const char* record,
                         double scale) {
  std::vector<double> acc = bench::readValues(record);
  for (double& a : acc) a *= scale;
  const std::vector<double> periods = bench::readValues("periods_300.txt");
  const kernels::ForcedKernels forced(*set);
  // Sub-steps of the record and the free vibration after it, as counted by
  // the library.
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

const int kRegistered = [] {
  for (const kernels::KernelSet* set : kernels::compiledKernelSets()) {
    if (!kernels::runsHere(set->isa)) continue;
    const std::string name = set->name;
    benchmark::RegisterBenchmark(("BM_AnalysisSpectrumSynthetic8000/" + name).c_str(), runAnalysisSpectrum,
                                 set, "synthetic_8000_dt0p01.txt", 1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_AnalysisSpectrumElCentro/" + name).c_str(), runAnalysisSpectrum, set,
                                 "elcentro1940_ns_ielc180_g.txt", kCmPerG)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace
