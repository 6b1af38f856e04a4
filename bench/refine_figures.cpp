// The figures of a refinement, measured on the records as written and
// independently of gmtool refine's own report: for each motion of
// RUN/ACCRES (the seeds) and RUN/refined/ACCRES, at the deck's damping over
// the deck's grid range, the true smallest and largest ratio to the target
// (a scan at 1000 periods per decade by the spectrum's own code, every local
// extremum narrowed by golden-section search), the first and last samples,
// the final velocity and displacement, the change of PGA (against the
// deck's), of Arias intensity and of the 5-95 % duration against the seed,
// and the largest difference of the spectrum between the record followed by
// free vibration from its last state and by 30 s of zeros.
//
//   refine_figures RUN [TOLERANCE_PERCENT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "analysis/measures.h"
#include "analysis/ratio_extrema.h"
#include "analysis/spectrum.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"
#include "recordfiles/accres.h"

namespace {

constexpr int kScanPerDecade = 1000;
constexpr int kConventionPerDecade = 100;
constexpr double kPadding = 30.0;  // s of zeros

double conventionDifference(const std::vector<double>& acc, double dt, double damping, double first,
                            double last) {
  const std::vector<double> periods = analysis::logSpacedPeriods(first, last, kConventionPerDecade);
  std::vector<double> padded = acc;
  padded.resize(acc.size() + static_cast<size_t>(std::llround(kPadding / dt)), 0.0);
  const auto free = analysis::responseSpectrum(acc, dt, periods, damping);
  const auto zeros = analysis::responseSpectrum(padded, dt, periods, damping);
  double worst = 0.0;
  for (size_t i = 0; i < periods.size(); ++i)
    worst = std::max(worst, std::fabs(zeros[i].sd / free[i].sd - 1.0));
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: refine_figures RUN [TOLERANCE_PERCENT]\n");
    return 2;
  }
  const std::string run = argv[1];
  const double tolerance = (argc > 2 ? std::atof(argv[2]) : 5.0) / 100.0;
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(run + "/DATA");
  const groundsim::MotionProblem& p = *deck.problem;
  const auto seeds = recordfiles::readAccres(run + "/ACCRES", deck.samplesPerMotion, deck.motions);
  const auto refined = recordfiles::readAccres(run + "/refined/ACCRES", deck.samplesPerMotion, deck.motions);
  const double first = p.tper(1), last = p.tper(p.nper), damping = p.damp(1),
               g = deckinspection::kDeckGravity;
  const auto targetPsa = [&](double period) {
    return deckinspection::targetPsa(deck, std::span<const double>(&period, 1)).front() * g;
  };
  std::printf(
      "motion  within  ratio_min (T s)      ratio_max (T s)      first  last  v_end_cm_s  d_end_cm  "
      "pga_vs_deck_%%  arias_%%  d5_95_s  free_vs_zeros_%%\n");
  int within = 0;
  for (size_t m = 0; m < refined.size(); ++m) {
    const analysis::RatioExtrema e =
        analysis::spectrumRatioExtrema(refined[m], p.dt, damping, targetPsa, first, last, kScanPerDecade);
    const bool ok = 1.0 - e.lowest.ratio <= tolerance && e.highest.ratio - 1.0 <= tolerance;
    within += ok ? 1 : 0;
    const analysis::RecordMeasures a = analysis::measureRecord(refined[m], p.dt, g);
    const analysis::RecordMeasures b = analysis::measureRecord(seeds[m], p.dt, g);
    std::printf("%6zu  %-6s  %.4f (%.4g)  %.4f (%.4g)  %g  %g  %.2g  %.2g  %+.1f  %+.1f  %+.2f  %.2g\n",
                m + 1, ok ? "yes" : "no", e.lowest.ratio, e.lowest.period, e.highest.ratio, e.highest.period,
                refined[m].front(), refined[m].back(), a.vEnd, a.dEnd, 100.0 * (a.pga / p.pga - 1.0),
                100.0 * (a.arias / b.arias - 1.0), a.d5_95 - b.d5_95,
                100.0 * conventionDifference(refined[m], p.dt, damping, first, last));
  }
  std::printf("%d of %zu within %.3g %% at every period of %.4g-%.4g s\n", within, refined.size(),
              100.0 * tolerance, first, last);
  return 0;
}
