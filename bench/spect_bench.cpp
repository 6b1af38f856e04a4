// Response spectrum of whole records: 300 periods at 5 % damping, the
// workload of one matching cycle. Reports the time per recurrence sub-step,
// for the programs' SPECT and for the analysis library on the same records.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/oscillator.h"
#include "analysis/spectrum.h"
#include "groundsim/response.h"

namespace {

using groundsim::Array1;
using groundsim::kMaxDamping;
using groundsim::kMaxPeriods;
using groundsim::kMaxSamples;

constexpr double kCmPerG = 981.0;  // 1 g in cm/s2
constexpr double kDt = 0.01;       // sample interval of both records, s
constexpr double kDamping = 0.05;

// One decimal value per line.
std::vector<double> readValues(const std::string& name) {
  std::string path = std::string(BENCH_DATA_DIR) + "/" + name;
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<double> values;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // from_chars takes no leading '+'; the records have none, but allow ".5".
    double v = 0.0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    if (ec != std::errc() || end != line.data() + line.size()) {
      std::fprintf(stderr, "bad value '%s' in %s\n", line.c_str(), path.c_str());
      std::exit(1);
    }
    values.push_back(v);
  }
  return values;
}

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
  std::vector<double> a = readValues(record);
  std::vector<double> t = readValues("periods_300.txt");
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

void runSpectrum(benchmark::State& state, const char* record, double scale) {
  auto w = makeWorkload(record, scale);
  for (auto _ : state) {
    groundsim::SPECT(w->rcal, w->accg, w->naccg, kDt, w->tper, w->nper, w->damp, 1);
    benchmark::DoNotOptimize(w->rcal.v.v[0]);
    benchmark::ClobberMemory();
  }
  state.counters["steps"] = w->steps;
  state.counters["time/step"] = benchmark::Counter(w->steps * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SpectSynthetic8000(benchmark::State& state) { runSpectrum(state, "synthetic_8000_dt0p01.txt", 1.0); }
void BM_SpectElCentro(benchmark::State& state) {
  runSpectrum(state, "elcentro1940_ns_ielc180_g.txt", kCmPerG);
}

// The analysis library's spectrum. Its free vibration after the record
// depends on the response, so the sub-steps are counted from a run.
void runAnalysisSpectrum(benchmark::State& state, const char* record, double scale) {
  std::vector<double> acc = readValues(record);
  for (double& a : acc) a *= scale;
  const std::vector<double> periods = readValues("periods_300.txt");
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

BENCHMARK(BM_SpectSynthetic8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisSpectrumSynthetic8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectElCentro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalysisSpectrumElCentro)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
