// Runs the corpus of pairs and prints its figures against the pair goals:
// pair_corpus_bench DIR [--jobs N] [--first I --last J] [--csv FILE].
// Pairs run side by side on N threads; every time is the CPU time of its own
// thread, a one-core figure whatever N is. A pair's time is weighed against
// the mean of its two components matched alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/rotd.h"
#include "corpus_cli.h"
#include "corpus_index.h"
#include "corpus_pair_run.h"
#include "corpus_run.h"
#include "corpus_stats.h"

namespace {

using corpus::PairOutcome;

constexpr const char* kUsage = "usage: pair_corpus_bench DIR [--jobs N] [--first I --last J] [--csv FILE]";

double perSingle(const PairOutcome& r) {
  return r.pairSeconds / (0.5 * (r.singleSeconds[0] + r.singleSeconds[1]));
}
double largestPgaChange(const PairOutcome& r) {
  return std::max(std::fabs(r.pgaChange[0]), std::fabs(r.pgaChange[1]));
}
bool correlationHeld(const PairOutcome& r) { return std::fabs(r.after.whole) <= corpus::kCorrelationLimit; }
bool atRest(const PairOutcome& r) {
  for (size_t k = 0; k < 2; ++k)
    if (!(std::fabs(r.refined[k].vEnd) < 0.01 && std::fabs(r.refined[k].dEnd) < 0.1 &&
          r.firstSample[k] == 0.0 && r.lastSample[k] == 0.0))
      return false;
  return true;
}

template <class Pred>
size_t countIf(const std::vector<PairOutcome>& all, Pred p) {
  return static_cast<size_t>(std::count_if(all.begin(), all.end(), p));
}

template <class Of>
std::vector<double> valuesOf(const std::vector<PairOutcome>& all, Of of) {
  std::vector<double> v;
  for (const PairOutcome& r : all) v.push_back(of(r));
  return v;
}

void printShare(const char* what, size_t n, size_t of, const char* goal) {
  std::printf("  %-62s %4zu / %-4zu %6.1f %%   goal %s\n", what, n, of,
              100.0 * static_cast<double>(n) / static_cast<double>(of), goal);
}

void printSpread(const char* what, const std::vector<double>& v, const char* goal) {
  std::printf("  %-44s median %6.3f  p95 %6.3f  max %6.3f   %s\n", what, corpus::median(v),
              corpus::quantile(v, 0.95), *std::max_element(v.begin(), v.end()), goal);
}

void printHeader() {
  std::printf("  %4s %-15s %-11s %5s %5s %5s %4s %10s %6s %15s %15s %-3s %6s %6s %6s %6s\n", "id", "family",
              "envelope", "seedx", "damp", "dt", "dur", "band", "scale", "min@T", "max@T", "cv", "worst",
              "PGA%", "rho", "p/s");
}

void printPairLine(const PairOutcome& r) {
  const corpus::CorpusProblem& c = r.problem;
  std::printf(
      "  %4d %-15s %-11s %5.1f %4.0f%% %5.3f %4.0f %5.3g-%-4.3g %6.3f %6.4f@%-8.4g %6.4f@%-8.4g %-3s "
      "%6.4f %+6.1f %+6.3f %6.2f\n",
      c.id, c.family.c_str(), c.envelope.c_str(), c.seedFactor, 100.0 * c.damping, c.dt, c.duration, c.bandLo,
      c.bandHi, r.scale, r.lowest.ratio, r.lowest.period, r.highest.ratio, r.highest.period,
      r.calledConverged ? "yes" : "no", r.worst, 100.0 * largestPgaChange(r), r.after.whole, perSingle(r));
}

// The kinds a pair belongs to: its target family (EC8 by type), its seed
// factor, its damping and its envelope.
std::vector<std::string> kindsOf(const corpus::CorpusProblem& c) {
  const std::string family = c.family.starts_with("ec8-") ? "ec8 type " + c.family.substr(4, 1) : c.family;
  char factor[32];
  std::snprintf(factor, sizeof factor, "groundsim x%g", c.seedFactor);
  return {family, factor, "damping " + std::to_string(std::lround(100.0 * c.damping)) + " %",
          "envelope " + c.envelope};
}

void printGroups(const std::vector<PairOutcome>& all) {
  std::vector<std::string> keys;
  std::vector<size_t> total, within;
  for (const PairOutcome& r : all)
    for (const std::string& k : kindsOf(r.problem)) {
      const size_t at = static_cast<size_t>(std::find(keys.begin(), keys.end(), k) - keys.begin());
      if (at == keys.size()) keys.push_back(k), total.push_back(0), within.push_back(0);
      ++total[at];
      within[at] += r.within ? 1 : 0;
    }
  std::printf("\nRotD100 within +-5 %% everywhere, by kind:\n");
  for (size_t i = 0; i < keys.size(); ++i)
    std::printf("  %-22s %4zu / %-4zu\n", keys[i].c_str(), within[i], total[i]);
}

void printSummary(const std::vector<PairOutcome>& all) {
  const size_t n = all.size();
  std::printf(
      "Pairs: %zu, RotD100 at one damping each, tolerance +-5 %%, checked on the records as written rotated "
      "at %zu angles, %d periods a decade, the matcher's extrema, golden-section narrowing\n\n",
      n, analysis::kRotationAngles, corpus::kRotatedDecade);
  printShare("RotD100 within +-5 % at every period (the rotation's check)",
             countIf(all, [](const PairOutcome& r) { return r.within; }), n, ">= 99 %");
  printShare("called converged by the matcher",
             countIf(all, [](const PairOutcome& r) { return r.calledConverged; }), n, "");
  printShare("called converged but outside somewhere",
             countIf(all, [](const PairOutcome& r) { return r.calledConverged && !r.within; }), n, "0");
  printShare("|correlation| after <= 0.16, whole record", countIf(all, correlationHeld), n, "100 %");
  printShare("  the same over the strong motion",
             countIf(all, [](const PairOutcome& r) { return std::fabs(r.after.strong) <= 0.16; }), n, "");
  printShare("|correlation| before > 0.16, whole record",
             countIf(all, [](const PairOutcome& r) { return std::fabs(r.before.whole) > 0.16; }), n, "");
  printShare("at rest: both components |v_end| < 0.01, |d_end| < 0.1, ends 0", countIf(all, atRest), n,
             "100 %");
  printShare("PGA of both components within +-10 % of the scaled seed",
             countIf(all, [](const PairOutcome& r) { return largestPgaChange(r) <= 0.10; }), n, "");
  printShare("  within +-5 %", countIf(all, [](const PairOutcome& r) { return largestPgaChange(r) <= 0.05; }),
             n, "");
  std::printf("\n");
  printSpread("|PGA change|, the larger component", valuesOf(all, largestPgaChange), "");
  printSpread("ratio of the components' spectra moved by",
              valuesOf(all, [](const PairOutcome& r) { return r.ratioChange; }), "");
  printSpread("|correlation| after, whole record",
              valuesOf(all, [](const PairOutcome& r) { return std::fabs(r.after.whole); }), "<= 0.16");
  printGroups(all);
  std::printf("\nCPU time, one core (s):\n");
  printSpread(
      "one component alone (mean of the two)",
      valuesOf(all, [](const PairOutcome& r) { return 0.5 * (r.singleSeconds[0] + r.singleSeconds[1]); }),
      "");
  printSpread("the pair", valuesOf(all, [](const PairOutcome& r) { return r.pairSeconds; }), "");
  printSpread("pair / one component, per pair", valuesOf(all, perSingle), "goal median < 3");
  const double medianSingle = corpus::median(
      valuesOf(all, [](const PairOutcome& r) { return 0.5 * (r.singleSeconds[0] + r.singleSeconds[1]); }));
  const double medianPair = corpus::median(valuesOf(all, [](const PairOutcome& r) { return r.pairSeconds; }));
  std::printf("  median pair / median component: %.2f\n", medianPair / medianSingle);
  std::printf("\nPairs outside +-5 %% somewhere, or called converged outside:\n");
  printHeader();
  for (const PairOutcome& r : all)
    if (!r.within || !r.calledConverged) printPairLine(r);
  std::printf("\nPairs with the correlation or the rest goal missed:\n");
  printHeader();
  for (const PairOutcome& r : all)
    if (!correlationHeld(r) || !atRest(r)) printPairLine(r);
}

void writeCsv(const std::string& file, const std::vector<PairOutcome>& all) {
  std::ofstream out(file);
  out << "id,family,envelope,seed_factor,damping,dt,duration_s,band_lo_s,band_hi_s,samples,scale,"
         "called_converged,worst,within,ratio_min,ratio_min_period_s,ratio_max,ratio_max_period_s,"
         "pga_change_h1,pga_change_h2,ratio_change,correlation_before,correlation_after,"
         "correlation_strong_before,correlation_strong_after,at_rest,single_h1_s,single_h2_s,pair_s,"
         "pair_per_single\n";
  for (const PairOutcome& r : all) {
    const corpus::CorpusProblem& c = r.problem;
    char b[1024];
    std::snprintf(
        b, sizeof b,
        "%d,%s,%s,%g,%g,%g,%g,%g,%g,%zu,%.6g,%d,%.6f,%d,%.6f,%.6g,%.6f,%.6g,%.6f,%.6f,%.6f,%.4f,%.4f,"
        "%.4f,%.4f,%d,%.4f,%.4f,%.4f,%.3f\n",
        c.id, c.family.c_str(), c.envelope.c_str(), c.seedFactor, c.damping, c.dt, c.duration, c.bandLo,
        c.bandHi, r.samples, r.scale, r.calledConverged ? 1 : 0, r.worst, r.within ? 1 : 0, r.lowest.ratio,
        r.lowest.period, r.highest.ratio, r.highest.period, r.pgaChange[0], r.pgaChange[1], r.ratioChange,
        r.before.whole, r.after.whole, r.before.strong, r.after.strong, atRest(r) ? 1 : 0, r.singleSeconds[0],
        r.singleSeconds[1], r.pairSeconds, perSingle(r));
    out << b;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const corpus::BenchOptions o = corpus::parseBenchOptions(argc, argv, kUsage);
    std::vector<corpus::CorpusProblem> problems;
    for (const corpus::CorpusProblem& c : corpus::readIndex(o.dir, 2))
      if (c.id >= o.first && c.id <= o.last) problems.push_back(c);
    if (problems.empty()) throw std::runtime_error("no pairs selected");
    const std::vector<PairOutcome> all = corpus::runOnThreads<PairOutcome>(
        problems, o.jobs, [&](const corpus::CorpusProblem& c) { return corpus::runPair(o.dir, c); });
    printSummary(all);
    if (!o.csv.empty()) writeCsv(o.csv, all);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pair_corpus_bench: %s\n", e.what());
    return 2;
  }
  return 0;
}
