// Spectral matching of one 20 s, 2001-sample motion to its deck's target on
// 201 periods from 0.04 to 4 s at 5 % damping, tolerance 5 %: the first seed
// of examples/refine (case-4 envelope, 0.3 g; the hardest of its five) and
// the first of examples/groundsim/design-spectrum. Target: under 0.2 s per
// motion on one core. The result is searched over the whole band for the
// extrema of its ratio to the target, as gmtool refine does. Reports the
// adjustments made and the worst misfit.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/match_band.h"
#include "analysis/spectral_matching.h"
#include "analysis/spectrum.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"

namespace {

constexpr int kPerDecade = 100;
constexpr double kTolerance = 0.05;
constexpr int kMaxIterations = 30;

std::vector<double> readValues(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<double> values;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    if (ec != std::errc() || end != line.data() + line.size()) {
      std::fprintf(stderr, "bad value '%s' in %s\n", line.c_str(), path.c_str());
      std::exit(1);
    }
    values.push_back(v);
  }
  return values;
}

std::vector<analysis::MatchPoint> targetPoints(const deckinspection::LoadedDeck& deck,
                                               const std::vector<double>& periods) {
  const std::vector<double> psa = deckinspection::targetPsa(deck, periods);
  std::vector<analysis::MatchPoint> points;
  for (size_t i = 0; i < periods.size(); ++i) {
    const double w = 2.0 * std::numbers::pi / periods[i];
    points.push_back({periods[i], deck.problem->damp(1), psa[i] * deckinspection::kDeckGravity / (w * w)});
  }
  return points;
}

void refineOneMotion(benchmark::State& state, const char* deckPath, const char* seedFile) {
  const deckinspection::LoadedDeck deck =
      deckinspection::loadDeck(std::string(EXAMPLES_DIR) + "/" + deckPath);
  const groundsim::MotionProblem& p = *deck.problem;
  const std::vector<double> seed = readValues(std::string(BENCH_DATA_DIR) + "/" + seedFile);
  const std::vector<analysis::MatchPoint> points =
      targetPoints(deck, analysis::logSpacedPeriods(p.tper(1), p.tper(p.nper), kPerDecade));
  const analysis::MatchBand band{p.tper(1),
                                 p.tper(p.nper),
                                 10 * kPerDecade,
                                 {p.damp(1)},
                                 [&deck](double period, double) {
                                   const std::vector<double> one{period};
                                   return targetPoints(deck, one).front().target;
                                 },
                                 1e-4};
  analysis::MatchResult r;
  for (auto _ : state) {
    r = analysis::matchSpectrumChecked(seed, p.dt, points, band, {kTolerance, kMaxIterations, 1.0, p.pga});
    benchmark::DoNotOptimize(r.acc.data());
  }
  state.counters["iterations"] = r.iterations;
  state.counters["worst_pct"] = 100.0 * r.worst;
}

void BM_RefineCase4(benchmark::State& state) {
  refineOneMotion(state, "refine/DATA", "refine_seed_case4.txt");
}
void BM_RefineDesignSpectrum(benchmark::State& state) {
  refineOneMotion(state, "groundsim/design-spectrum/DATA", "refine_seed_design.txt");
}

BENCHMARK(BM_RefineCase4)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RefineDesignSpectrum)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
