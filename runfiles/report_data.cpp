#include "runfiles/report_data.h"

#include "runfiles/deck_target.h"
#include "runfiles/record_flags.h"

namespace runfiles {
namespace {

MotionReport motionReport(Motion acc, double dt) {
  MotionReport r;
  r.velocity = analysis::integrateTrapezoid(acc, dt);
  r.displacement = analysis::integrateTrapezoid(r.velocity, dt);
  r.measures = analysis::measureRecord(acc, dt, kDeckGravity);
  r.pgaG = r.measures.pga / kDeckGravity;
  r.lonePeak = hasLonePeak(acc);
  r.endVelocity = endsWithVelocity(r.measures);
  r.acceleration = std::move(acc);
  return r;
}

}  // namespace

ReportData buildReport(const std::filesystem::path& dir, const ReportOptions& options) {
  const std::filesystem::path data = dir / "DATA";
  const LoadedDeck deck = loadDeck(data);
  const DeckSummary summary = summarizeDeck(deck, data.string());
  return buildReport(deck, summary, readAccres(dir / "ACCRES", summary.samples, summary.motions), options);
}

ReportData buildReport(const LoadedDeck& deck, const DeckSummary& summary, std::vector<Motion> motions,
                       const ReportOptions& options) {
  ReportData r;
  r.deck = summary;
  r.options = options;
  r.spectra = suiteSpectra(deck, summary, motions, reportPeriods(summary, options.dense));
  r.band = resolveBand(options.rules.band, r.spectra.periods);
  const bool target = !r.spectra.target.empty();
  for (size_t m = 0; m < motions.size(); ++m) {
    MotionReport motion = motionReport(std::move(motions[m]), summary.dt);
    if (target) {
      motion.ratios = spectralRatios(r.spectra.motions[m], r.spectra.target);
      motion.ratio = ratioStats(r.spectra.periods, motion.ratios, r.band);
    }
    r.motions.push_back(std::move(motion));
  }
  if (target) {
    r.meanRatios = spectralRatios(r.spectra.mean, r.spectra.target);
    r.meanRatio = ratioStats(r.spectra.periods, r.meanRatios, r.band);
  }
  r.checks = acceptanceChecks(r.spectra, r.band, options.rules);
  r.passed = allPassed(r.checks);
  return r;
}

}  // namespace runfiles
