// The sum of sinusoids of synthesizeMotion: a ladder of components over a
// 50 s record, one component at a time (the loop the lanes replace) and on
// each kernel set this processor runs. Reports the time per component-sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "kernels/dispatch.h"

namespace {

constexpr size_t kSamples = 5000;   // samples 2..5001 of a 50 s record at 0.01 s
constexpr size_t kComponents = 70;  // the large deck's ladder: 0.6 to 314 rad/s in steps of 10 %
constexpr double kDt = 0.01;

std::vector<kernels::Sinusoid> ladder() {
  std::vector<kernels::Sinusoid> w;
  double freq = 0.6;
  for (size_t j = 0; j < kComponents; ++j, freq *= 1.1) {
    const double theta = kDt * freq, phi = std::fmod(2.3 * static_cast<double>(j * j), 6.283185307179586);
    w.push_back({3.0, std::sin(theta + phi), std::cos(theta + phi), std::sin(theta), std::cos(theta)});
  }
  return w;
}

// One component into every sample before the next, with the threshold test
// of the direct evaluations (never met after the first component).
void addOneAtATime(double* acc, size_t n, const std::vector<kernels::Sinusoid>& w, size_t threshold) {
  for (const kernels::Sinusoid& k : w) {
    double s = k.s, c = k.c;
    acc[0] = k.a * s + acc[0];
    for (size_t i = 1; i < n; ++i) {
      if (i + 2 < threshold) {
        const double sNew = s * k.ct + c * k.st;
        c = c * k.ct - s * k.st;
        s = sNew;
      }
      acc[i] = k.a * s + acc[i];
    }
  }
}

void reportPerComponentSample(benchmark::State& state) {
  state.counters["time/component-sample"] = benchmark::Counter(
      static_cast<double>(kComponents * kSamples) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SynthesisOneAtATime(benchmark::State& state) {
  const std::vector<kernels::Sinusoid> w = ladder();
  std::vector<double> acc(kSamples);
  for (auto _ : state) {
    for (double& a : acc) a = 0.0;
    addOneAtATime(acc.data(), acc.size(), w, kSamples + 1000);
    benchmark::DoNotOptimize(acc[1]);
    benchmark::ClobberMemory();
  }
  reportPerComponentSample(state);
}
BENCHMARK(BM_SynthesisOneAtATime)->Unit(benchmark::kMicrosecond);

void runLanes(benchmark::State& state, const kernels::KernelSet* set) {
  const std::vector<kernels::Sinusoid> w = ladder();
  std::vector<double> acc(kSamples);
  for (auto _ : state) {
    for (double& a : acc) a = 0.0;
    set->addSinusoids(acc.data(), acc.size(), w.data(), w.size());
    benchmark::DoNotOptimize(acc[1]);
    benchmark::ClobberMemory();
  }
  reportPerComponentSample(state);
}

const int kRegistered = [] {
  for (const kernels::KernelSet* set : kernels::compiledKernelSets())
    if (kernels::runsHere(set->isa))
      benchmark::RegisterBenchmark(("BM_SynthesisLanes/" + std::string(set->name)).c_str(), runLanes, set)
          ->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace
