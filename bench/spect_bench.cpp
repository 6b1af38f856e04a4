// Response spectrum of whole records: 300 periods at 5 % damping, the
// workload of one matching cycle, on each kernel set this processor runs;
// and the limit recurrence on the same record. Each reports the time per
// oscillator sub-step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bare_recurrence.h"
#include "groundsim/response.h"
#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "records.h"

namespace {

using groundsim::Array1;
using groundsim::kMaxDamping;
using groundsim::kMaxPeriods;
using groundsim::kMaxSamples;

constexpr double kCmPerG = 981.0;  // 1 g in cm/s2
constexpr double kDt = 0.01;       // sample interval of both records, s
constexpr double kDamping = 0.05;

struct Workload {
  groundsim::ResponseSpectrum rcal;
  Array1<double, kMaxSamples> accg;
  Array1<double, kMaxPeriods> tper;
  Array1<double, kMaxDamping> damp;
  int naccg = 0, nper = 0;
  double steps = 0;  // recurrence sub-steps of one call
};

std::unique_ptr<Workload> makeWorkload(const char* record, double scale) {
  auto w = std::make_unique<Workload>();
  std::vector<double> a = bench::readValues(record);
  std::vector<double> t = bench::readValues("periods_300.txt");
  if (a.size() > static_cast<size_t>(kMaxSamples) || t.size() > static_cast<size_t>(kMaxPeriods)) {
    std::fprintf(stderr, "%s or the periods exceed the capacity\n", record);
    std::exit(1);
  }
  for (size_t i = 0; i < a.size(); ++i) w->accg.v[i] = a[i] * scale;
  for (size_t i = 0; i < t.size(); ++i) w->tper.v[i] = t[i];
  w->damp.v[0] = kDamping;
  w->naccg = static_cast<int>(a.size());
  w->nper = static_cast<int>(t.size());
  for (double period : t) {
    groundsim::OscillatorSteps o = groundsim::oscillatorSteps(period, kDt);
    w->steps += static_cast<double>(static_cast<int64_t>(w->naccg) + o.ntail - 1) * o.nsub;
  }
  return w;
}

void reportPerStep(benchmark::State& state, double steps) {
  state.counters["steps"] = steps;
  state.counters["time/step"] = benchmark::Counter(steps * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runSpectrum(benchmark::State& state, const kernels::KernelSet* set, const char* record, double scale) {
  auto w = makeWorkload(record, scale);
  const kernels::ForcedKernels forced(*set);
  for (auto _ : state) {
    groundsim::SPECT(w->rcal, w->accg, w->naccg, kDt, w->tper, w->nper, w->damp, 1);
    benchmark::DoNotOptimize(w->rcal.v.v[0]);
    benchmark::ClobberMemory();
  }
  reportPerStep(state, w->steps);
}

// 16 oscillators of the grid's middle, stepped over the synthetic record.
void runLimit(benchmark::State& state, bench::BareKernel kernel) {
  const std::vector<double> g = bench::readValues("synthetic_8000_dt0p01.txt");
  const std::vector<double> t = bench::readValues("periods_300.txt");
  bench::BareLanes lanes;
  for (size_t j = 0; j < bench::kBareLanes; ++j) {
    const groundsim::OscillatorSteps o = groundsim::oscillatorSteps(t[150 + j], kDt);
    const groundsim::StepMatrices m = groundsim::PCN04(kDamping, o.wn, o.h);
    lanes.a11[j] = m.a11, lanes.a12[j] = m.a12, lanes.a21[j] = m.a21, lanes.a22[j] = m.a22;
    lanes.b11[j] = m.b11, lanes.b12[j] = m.b12, lanes.b21[j] = m.b21, lanes.b22[j] = m.b22;
  }
  for (auto _ : state) {
    for (size_t j = 0; j < bench::kBareLanes; ++j) lanes.x[j] = lanes.v[j] = lanes.peak[j] = 0.0;
    kernel(lanes, g.data(), g.size());
    benchmark::DoNotOptimize(lanes.peak[0]);
    benchmark::ClobberMemory();
  }
  reportPerStep(state, static_cast<double>(bench::kBareLanes * (g.size() - 1)));
}

const int kRegistered = [] {
  for (const kernels::KernelSet* set : kernels::compiledKernelSets()) {
    if (!kernels::runsHere(set->isa)) continue;
    const std::string name = set->name;
    benchmark::RegisterBenchmark(("BM_SpectSynthetic8000/" + name).c_str(), runSpectrum, set,
                                 "synthetic_8000_dt0p01.txt", 1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SpectElCentro/" + name).c_str(), runSpectrum, set,
                                 "elcentro1940_ns_ielc180_g.txt", kCmPerG)
        ->Unit(benchmark::kMillisecond);
  }
  // The widest vectors this processor runs.
#ifdef GM_BENCH_AVX512
  if (kernels::runsHere(kernels::Isa::avx512)) {
    benchmark::RegisterBenchmark("BM_LimitRecurrence16/avx512", runLimit, bench::kBareAvx512)
        ->Unit(benchmark::kMicrosecond);
    return 0;
  }
#endif
  if (kernels::runsHere(kernels::Isa::avx2))
    benchmark::RegisterBenchmark("BM_LimitRecurrence16/avx2", runLimit, bench::kBareAvx2)
        ->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace
