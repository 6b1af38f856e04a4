#include "reportdata/report_data.h"

#include "deckinspection/deck_target.h"
#include "reportdata/record_flags.h"
#include "reportdata/true_extremes.h"

namespace reportdata {
namespace {

MotionReport motionReport(recordfiles::Motion acc, double dt) {
  MotionReport r;
  r.velocity = analysis::integrateTrapezoid(acc, dt);
  r.displacement = analysis::integrateTrapezoid(r.velocity, dt);
  r.measures = analysis::measureRecord(acc, dt, deckinspection::kDeckGravity);
  r.pgaG = r.measures.pga / deckinspection::kDeckGravity;
  r.lonePeak = hasLonePeak(acc);
  r.endVelocity = endsWithVelocity(r.measures);
  r.acceleration = std::move(acc);
  return r;
}

}  // namespace

ReportData buildReport(const std::filesystem::path& dir, const ReportOptions& options) {
  const std::filesystem::path data = dir / "DATA";
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(data);
  const deckinspection::DeckSummary summary = deckinspection::summarizeDeck(deck, data.string());
  return buildReport(deck, summary, recordfiles::readAccres(dir / "ACCRES", summary.samples, summary.motions),
                     options);
}

ReportData buildReport(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                       std::vector<recordfiles::Motion> motions, const ReportOptions& options) {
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
      if (options.dense) motion.ratio = withTrueExtremes(*motion.ratio, motion.acceleration, deck, r.band);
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

}  // namespace reportdata
