// A multi-damping matching set whose targets a real record meets at every
// damping at once, and the check of refined records against it.
//
//   multidamp_set make REF_RUN SEED_RUN OUT
//     OUT/target.csv: the spectra of REF_RUN's first motion at 2, 5 and 10 %
//     damping over REF_RUN's grid range, each smoothed by a running mean of
//     ln PSA over a fifth of a decade of log period (scanned at 1000 periods
//     a decade, the window whole at the ends), as period_s,psa_g_d0.02,...
//     at 100 periods a decade; OUT/target_raw.csv: the same spectra
//     unsmoothed at 1000 periods a decade, which that motion meets;
//     OUT/gs_NN.AT2: every motion of SEED_RUN as a
//     PEER AT2 record (g), to match with gmtool refine --records.
//
//   multidamp_set check TARGET.csv TOLERANCE_PERCENT LO HI RECORD...
//     For each record (AT2, as make and refine write them), at each damping of the
//     table: the true smallest and largest PSA / target over [LO, HI] (a scan
//     at 1000 periods a decade by the spectrum's own code, every local
//     extremum narrowed by golden-section search), and whether every
//     damping lies within the tolerance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "analysis/ratio_extrema.h"
#include "analysis/spectrum.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"
#include "problem/target_table.h"
#include "recordfiles/accres.h"
#include "recordfiles/recorded_motion.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDampings[] = {0.02, 0.05, 0.10};
constexpr int kScanPerDecade = 1000;
constexpr int kTablePerDecade = 100;
constexpr double kWindowDecades = 0.2;  // the running mean's width
constexpr double kGravity = deckinspection::kDeckGravity;

// exp of the mean of ln PSA (cm/s2) over log10 T +- window / 2, at each of
// `at`, from a spectrum scanned over the extended range; window 0: the
// spectrum itself.
std::vector<double> smoothedPsa(const std::vector<double>& acc, double dt, double damping,
                                const std::vector<double>& at, double window) {
  if (window == 0.0) {
    std::vector<double> psa;
    for (const analysis::SpectrumPoint& p : analysis::responseSpectrum(acc, dt, at, damping))
      psa.push_back(p.psa);
    return psa;
  }
  const double half = window / 2.0;
  const double lo = at.front() * std::pow(10.0, -half), hi = at.back() * std::pow(10.0, half);
  const std::vector<double> scan = analysis::logSpacedPeriods(lo, hi, kScanPerDecade);
  const std::vector<analysis::SpectrumPoint> s = analysis::responseSpectrum(acc, dt, scan, damping);
  std::vector<double> smoothed;
  for (double t : at) {
    double sum = 0.0;
    int n = 0;
    for (const analysis::SpectrumPoint& p : s)
      if (std::fabs(std::log10(p.period / t)) <= half + 1e-12) sum += std::log(p.psa), ++n;
    smoothed.push_back(std::exp(sum / n));
  }
  return smoothed;
}

// Smoothed, the table is written at kTablePerDecade periods a decade; the
// spectrum itself at kScanPerDecade, so that interpolating it hardly departs
// from the record's.
void writeTarget(const std::vector<double>& acc, double dt, double first, double last, double window,
                 const fs::path& file) {
  const int perDecade = window == 0.0 ? kScanPerDecade : kTablePerDecade;
  const std::vector<double> periods = analysis::logSpacedPeriods(first, last, perDecade);
  std::vector<std::vector<double>> psa;
  for (double d : kDampings) psa.push_back(smoothedPsa(acc, dt, d, periods, window));
  std::ofstream out(file);
  out << "period_s";
  for (double d : kDampings) out << ",psa_g_d" << d;
  out << '\n';
  char cell[32];
  for (size_t i = 0; i < periods.size(); ++i) {
    std::snprintf(cell, sizeof cell, "%.8g", periods[i]);
    out << cell;
    for (const std::vector<double>& column : psa) {
      std::snprintf(cell, sizeof cell, ",%.8g", column[i] / kGravity);
      out << cell;
    }
    out << '\n';
  }
}

recordfiles::RecordedMotion asAt2(const std::vector<double>& acc, double dt, const std::string& name) {
  recordfiles::RecordedMotion r;
  r.name = name;
  r.dt = dt;
  r.samples = acc;
  r.form = recordfiles::RecordForm::at2;
  r.unit = recordfiles::kAccelerationUnits[0];
  char count[64];
  std::snprintf(count, sizeof count, "NPTS=%6zu, DT=%8.5f SEC", acc.size(), dt);
  r.layout.header = {"GROUNDSIM MOTION FOR MULTI-DAMPING MATCHING", name,
                     "ACCELERATION TIME HISTORY IN UNITS OF G", count};
  r.layout.valuesPerLine = 5;
  r.layout.statedCount = acc.size();
  r.layout.statedDt = dt;
  return r;
}

std::vector<std::vector<double>> runMotions(const std::string& run, deckinspection::LoadedDeck& deck) {
  deck = deckinspection::loadDeck(run + "/DATA");
  return recordfiles::readAccres(run + "/ACCRES", deck.samplesPerMotion, deck.motions);
}

int make(const std::string& refRun, const std::string& seedRun, const fs::path& out) {
  deckinspection::LoadedDeck ref, seeds;
  const auto refMotions = runMotions(refRun, ref);
  const auto seedMotions = runMotions(seedRun, seeds);
  fs::create_directories(out);
  const groundsim::MotionProblem& p = *ref.problem;
  writeTarget(refMotions.front(), p.dt, p.tper(1), p.tper(p.nper), kWindowDecades, out / "target.csv");
  writeTarget(refMotions.front(), p.dt, p.tper(1), p.tper(p.nper), 0.0, out / "target_raw.csv");
  for (size_t m = 0; m < seedMotions.size(); ++m) {
    char name[32];
    std::snprintf(name, sizeof name, "gs_%02zu.AT2", m + 1);
    std::ofstream(out / name) << recordfiles::formatRecordedMotion(
        asAt2(seedMotions[m], seeds.problem->dt, name));
  }
  std::printf("%s/target.csv, target_raw.csv and %zu records written\n", out.c_str(), seedMotions.size());
  return 0;
}

int check(const fs::path& table, double tolerance, double lo, double hi, std::span<char*> files) {
  const problem::TargetTable t = problem::readTargetTable(table);
  int within = 0;
  std::printf("record  within  per damping: ratio_min (T s) ratio_max (T s)\n");
  for (const char* file : files) {
    const recordfiles::RecordedMotion r = recordfiles::readRecordedMotion(file, {});
    bool ok = true;
    std::printf("%s", fs::path(file).filename().c_str());
    for (const problem::TargetCurve& c : t.curves) {
      const auto targetPsa = [&](double period) {
        return analysis::interpolateLogLog(c.periods, c.psv, period) * 2.0 * std::numbers::pi / period;
      };
      const analysis::RatioExtrema e =
          analysis::spectrumRatioExtrema(r.samples, r.dt, *c.damping, targetPsa, lo, hi, kScanPerDecade);
      ok = ok && 1.0 - e.lowest.ratio <= tolerance && e.highest.ratio - 1.0 <= tolerance;
      std::printf("  d%g: %.4f (%.4g) %.4f (%.4g)", *c.damping, e.lowest.ratio, e.lowest.period,
                  e.highest.ratio, e.highest.period);
    }
    std::printf("  %s\n", ok ? "yes" : "no");
    within += ok ? 1 : 0;
  }
  std::printf("%d of %zu within %.3g %% at every period of %.4g-%.4g s at every damping\n", within,
              files.size(), 100.0 * tolerance, lo, hi);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 5) return make(argv[2], argv[3], argv[4]);
  if (mode == "check" && argc > 6)
    return check(argv[2], std::atof(argv[3]) / 100.0, std::atof(argv[4]), std::atof(argv[5]),
                 std::span<char*>(argv + 6, argv + argc));
  std::fprintf(stderr,
               "usage: multidamp_set make REF_RUN SEED_RUN OUT\n"
               "       multidamp_set check TARGET.csv TOLERANCE_PERCENT LO HI RECORD...\n");
  return 2;
}
