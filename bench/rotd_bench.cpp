// A pair's RotD50/RotD100 spectrum against one component's response
// spectrum: the El Centro record (H1) and the first 4000 samples of the
// synthetic record (H2), 300 periods, 5 % damping, on each kernel set this
// processor runs. The pair's goal is at most 2.5 times one component.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/rotd.h"
#include "analysis/spectrum.h"
#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "records.h"

namespace {

constexpr double kCmPerG = 981.0;  // 1 g in cm/s2
constexpr double kDt = 0.01;       // sample interval of both records, s
constexpr double kDamping = 0.05;

struct Pair {
  std::vector<double> h1, h2, periods;
};

const Pair& pair() {
  static const Pair p = [] {
    Pair q{bench::readValues("elcentro1940_ns_ielc180_g.txt"), bench::readValues("synthetic_8000_dt0p01.txt"),
           bench::readValues("periods_300.txt")};
    for (double& a : q.h1) a *= kCmPerG;
    q.h2.resize(q.h1.size());
    return q;
  }();
  return p;
}

void runOneComponent(benchmark::State& state, const kernels::KernelSet* set) {
  const Pair& p = pair();
  const kernels::ForcedKernels forced(*set);
  for (auto _ : state) {
    std::vector<analysis::SpectrumPoint> s = analysis::responseSpectrum(p.h1, kDt, p.periods, kDamping);
    benchmark::DoNotOptimize(s.data());
  }
}

void runPair(benchmark::State& state, const kernels::KernelSet* set, analysis::RotDPeaks sought) {
  const Pair& p = pair();
  const kernels::ForcedKernels forced(*set);
  for (auto _ : state) {
    std::vector<analysis::RotDPoint> s =
        analysis::rotdSpectrum({p.h1, kDt}, {p.h2, kDt}, p.periods, kDamping, sought);
    benchmark::DoNotOptimize(s.data());
  }
}

const int kRegistered = [] {
  for (const kernels::KernelSet* set : kernels::compiledKernelSets()) {
    if (!kernels::runsHere(set->isa)) continue;
    const std::string name = set->name;
    benchmark::RegisterBenchmark(("BM_OneComponentSpectrum/" + name).c_str(), runOneComponent, set)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_PairRotD/" + name).c_str(), runPair, set, analysis::RotDPeaks::exact)
        ->Unit(benchmark::kMillisecond);
    // The searches of pair matching: RotD100 alone exact, and the sub-steps'
    // ends alone.
    benchmark::RegisterBenchmark(("BM_PairRotD100/" + name).c_str(), runPair, set,
                                 analysis::RotDPeaks::exactRotD100)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_PairRotDSubStepEnds/" + name).c_str(), runPair, set,
                                 analysis::RotDPeaks::atSubStepEnds)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace
