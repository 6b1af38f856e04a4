// Pairs matched in their RotD100 spectrum against their components matched
// alone: `pair_bench [--tolerance P] [--method direct|components]
// [--correlation-limit L] RUN...`, each RUN a run folder (DATA, ACCRES)
// whose first two motions are a pair. For each: the one-core time
// of matching each component alone as gmtool refine does
// (matchSpectrumChecked), of matching the pair (matchPair, the correlation
// held within L, by default refine's 0.16; 0: not held), whether the
// pair converged, and, measured independently, the RotD100 ratio range of
// the matched pair on 100 periods per decade from the records rotated
// explicitly at every angle, the largest change of the components' spectral
// ratio, the largest change of a component's PGA, and the components'
// correlation (whole record and strong part, correlation.h) before and
// after.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/correlation.h"
#include "analysis/match_band.h"
#include "analysis/pair_matching.h"
#include "analysis/spectrum.h"
#include "deckinspection/deck_target.h"
#include "gmtool/refine_job.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::vector<double> rotated(const std::vector<double>& a1, const std::vector<double>& a2, size_t deg) {
  const double rad = static_cast<double>(deg) * std::numbers::pi / 180.0;
  std::vector<double> r(a1.size());
  for (size_t i = 0; i < r.size(); ++i) r[i] = a1[i] * std::cos(rad) + a2[i] * std::sin(rad);
  return r;
}

// The lowest and highest RotD100 / target of the explicitly rotated pair.
std::pair<double, double> rotatedRange(const std::vector<double>& a1, const std::vector<double>& a2,
                                       double dt, const analysis::MatchBand& band) {
  const double damping = band.dampings.front();
  const std::vector<double> periods = analysis::logSpacedPeriods(band.first, band.last, 100);
  std::vector<double> rotd100(periods.size(), 0.0);
  for (size_t a = 0; a < analysis::kRotationAngles; ++a) {
    const auto s = analysis::responseSpectrum(rotated(a1, a2, a), dt, periods, damping);
    for (size_t j = 0; j < periods.size(); ++j) rotd100[j] = std::max(rotd100[j], s[j].sd);
  }
  double lo = 1e9, hi = 0.0;
  for (size_t j = 0; j < periods.size(); ++j) {
    const double r = rotd100[j] / band.target(periods[j], damping);
    lo = std::min(lo, r), hi = std::max(hi, r);
  }
  return {lo, hi};
}

// The largest |ratio of the components' spectra after / before - 1| on 100
// periods a decade.
double componentRatioChange(const std::vector<double>& b1, const std::vector<double>& b2,
                            const std::vector<double>& a1, const std::vector<double>& a2, double dt,
                            const analysis::MatchBand& band) {
  const double damping = band.dampings.front();
  const std::vector<double> periods = analysis::logSpacedPeriods(band.first, band.last, 100);
  const auto sb1 = analysis::responseSpectrum(b1, dt, periods, damping);
  const auto sb2 = analysis::responseSpectrum(b2, dt, periods, damping);
  const auto sa1 = analysis::responseSpectrum(a1, dt, periods, damping);
  const auto sa2 = analysis::responseSpectrum(a2, dt, periods, damping);
  double worst = 0.0;
  for (size_t j = 0; j < periods.size(); ++j)
    worst = std::max(worst, std::fabs((sa1[j].sd / sa2[j].sd) / (sb1[j].sd / sb2[j].sd) - 1.0));
  return worst;
}

// |peak |acc| after / before - 1|.
double peakChange(const std::vector<double>& before, const std::vector<double>& after) {
  double b = 0.0, a = 0.0;
  for (double v : before) b = std::max(b, std::fabs(v));
  for (double v : after) a = std::max(a, std::fabs(v));
  return std::fabs(a / b - 1.0);
}

}  // namespace

int main(int argc, char** argv) {
  double tolerance = 0.05;
  double correlationLimit = 0.16;  // refine's default; 0: not held
  analysis::PairMethod method = analysis::PairMethod::direct;
  std::vector<std::string> runs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tolerance" && i + 1 < argc)
      tolerance = std::stod(argv[++i]) / 100.0;
    else if (a == "--correlation-limit" && i + 1 < argc)
      correlationLimit = std::stod(argv[++i]);
    else if (a == "--method" && i + 1 < argc)
      method = std::string(argv[++i]) == "components" ? analysis::PairMethod::components
                                                      : analysis::PairMethod::direct;
    else
      runs.push_back(a);
  }
  std::printf(
      "run,single_h1_s,single_h2_s,pair_s,pair_per_single,converged,worst,rotated_min,rotated_max,ratio_"
      "change,pga_change,correlation_before,correlation_after,correlation_strong_before,correlation_strong_"
      "after\n");
  for (const std::string& run : runs) {
    gmtool::RefineOptions o;
    o.dir = run;
    o.out = std::filesystem::path(run) / "pair-bench-unused";
    const gmtool::RefineJob job = gmtool::prepareRefineJob(o);
    std::vector<analysis::MatchSettings> s;
    for (size_t c = 0; c < 2; ++c) s.push_back({tolerance, o.maxIterations, 1.0, job.seeds[c].pga});
    double single[2];
    for (size_t c = 0; c < 2; ++c) {
      const double t0 = cpuSeconds();
      analysis::matchSpectrumChecked(job.seeds[c].acc, job.seeds[c].dt, job.points, job.band, s[c]);
      single[c] = cpuSeconds() - t0;
    }
    const double t0 = cpuSeconds();
    const analysis::PairMatchResult r =
        analysis::matchPair(job.seeds[0].acc, job.seeds[1].acc, job.seeds[0].dt, job.points, job.band,
                            {s[0], s[1], method, correlationLimit}, analysis::PairMeasure::rotd100);
    const double pair = cpuSeconds() - t0;
    const double dt = job.seeds[0].dt;
    const std::vector<double> w1 = analysis::asWritten(r.h1.acc, job.band.quantum),
                              w2 = analysis::asWritten(r.h2.acc, job.band.quantum);
    const auto [lo, hi] = rotatedRange(w1, w2, dt, job.band);
    const double median = 0.5 * (single[0] + single[1]);
    const double pgaChange =
        std::max(peakChange(job.seeds[0].acc, r.h1.acc), peakChange(job.seeds[1].acc, r.h2.acc));
    const double ratioChange = componentRatioChange(job.seeds[0].acc, job.seeds[1].acc, r.h1.acc, r.h2.acc,
                                                    job.seeds[0].dt, job.band);
    const analysis::ComponentCorrelation before = analysis::componentCorrelation(
        {job.seeds[0].acc, dt}, {job.seeds[1].acc, dt}, deckinspection::kDeckGravity);
    const analysis::ComponentCorrelation after =
        analysis::componentCorrelation({w1, dt}, {w2, dt}, deckinspection::kDeckGravity);
    std::printf("%s,%.4f,%.4f,%.4f,%.2f,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f\n", run.c_str(),
                single[0], single[1], pair, pair / median, r.converged ? "yes" : "no", r.worst, lo, hi,
                ratioChange, pgaChange, before.whole, after.whole, before.strong, after.strong);
    std::fflush(stdout);
  }
  return 0;
}
