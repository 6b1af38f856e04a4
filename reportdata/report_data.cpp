#include "reportdata/report_data.h"

#include "deckinspection/deck_envelope.h"
#include "deckinspection/deck_target.h"
#include "reportdata/code_rules.h"
#include "reportdata/record_flags.h"
#include "reportdata/suite_facts.h"
#include "reportdata/true_extremes.h"
#include "runtime/parallel_for.h"

namespace reportdata {
namespace {

MotionReport motionReport(recordfiles::Motion acc, double dt) {
  MotionReport r;
  r.velocity = analysis::integrateTrapezoid(acc, dt);
  r.displacement = analysis::integrateTrapezoid(r.velocity, dt);
  r.husid = analysis::normalisedHusid(acc, dt);
  r.fourier = analysis::fourierAmplitude(acc, dt);
  r.measures = analysis::measureRecord(acc, dt, deckinspection::kDeckGravity);
  r.pgaG = r.measures.pga / deckinspection::kDeckGravity;
  r.lonePeak = hasLonePeak(acc);
  r.endVelocity = endsWithVelocity(r.measures);
  r.displacementDrift = hasDisplacementDrift(r.measures);
  r.acceleration = std::move(acc);
  return r;
}

// What the options ask that no run could give, refused before anything is computed.
void requireOptions(const ReportOptions& o) {
  if (o.components != 1 && o.components != 2 && o.components != 3)
    throw OptionError("--components", "must be 2 or 3, not " + std::to_string(o.components));
  for (const std::string& code : o.codes.codes)
    if (code == "ec8" && !o.t1)
      throw OptionError("--code", "ec8 needs --t1, the structure's fundamental period (s)");
}

void requireT1InPeriods(double t1, std::span<const double> periods) {
  if (!(t1 > 0.0) || t1 < periods.front() || t1 > periods.back())
    throw OptionError("--t1", "T1 = " + decimalText(t1) +
                                  " s lies outside the periods the report resolves, " +
                                  bandText({periods.front(), periods.back()}));
}

std::vector<std::span<const double>> accelerations(const std::vector<MotionReport>& motions) {
  std::vector<std::span<const double>> acc;
  for (const MotionReport& m : motions) acc.emplace_back(m.acceleration);
  return acc;
}

std::string groupText(const ComponentGroup& g) {
  std::string text = "motions " + std::to_string(g.h1 + 1) + ", " + std::to_string(g.h2 + 1);
  if (g.v) text += ", " + std::to_string(*g.v + 1);
  return text;
}

std::vector<PairReport> pairReports(const ReportData& r, const ReportOptions& o, double damping) {
  std::vector<ComponentGroup> groups;
  try {
    groups = groupConsecutiveMotions(r.motions.size(), o.components);
  } catch (const std::invalid_argument& e) {
    throw OptionError("--components", e.what());
  }
  const std::vector<std::span<const double>> acc = accelerations(r.motions);
  std::vector<PairReport> pairs(groups.size());
  runtime::parallelFor(groups.size(), o.jobs, [&](size_t k) {
    try {
      pairs[k] = pairReport(groups[k], acc, r.deck.dt, r.spectra.periods, damping, o.t1);
    } catch (const std::invalid_argument& e) {
      throw OptionError("--components", pairSubject(k) + " (" + groupText(groups[k]) + "): " + e.what());
    }
  });
  return pairs;
}

SuitePsd reportPsd(const ReportData& r, const ReportOptions& o) {
  std::vector<analysis::RecordMeasures> measures;
  for (const MotionReport& m : r.motions) measures.push_back(m.measures);
  const NuclearRules band = srpRules();
  std::function<double(double)> target;
  if (o.targetPsd) target = [&o, pga = r.deck.pgaG](double f) { return o.targetPsd(f, pga); };
  return suitePsd(accelerations(r.motions), measures, r.deck.dt,
                  psdFrequencies(band.freqLow, band.freqHigh, r.deck.dt), target);
}

std::vector<CodeCheck> codeChecks(const ReportData& r, const ReportOptions& o) {
  if (o.codes.codes.empty()) return genericCodeChecks(r.checks);
  CodeRequest request = o.codes;
  if (o.t1) request.ec8.t1 = *o.t1;
  if (!(request.ec8.agS > 0.0)) request.ec8.agS = r.deck.pgaG;
  if (request.asce7.periodLow == 0.0 && request.asce7.periodHigh == 0.0) {
    request.asce7.periodLow = r.band.lo;
    request.asce7.periodHigh = r.band.hi;
  }
  try {
    return requestedChecks(suiteFacts(r), request);
  } catch (const std::invalid_argument& e) {
    throw OptionError("--code", e.what());
  }
}

}  // namespace

std::optional<PairMember> pairMember(const ReportData& report, size_t motion) {
  for (size_t k = 0; k < report.pairs.size(); ++k) {
    const ComponentGroup& g = report.pairs[k].group;
    if (g.h1 == motion) return PairMember{k, g.h2};
    if (g.h2 == motion) return PairMember{k, g.h1};
  }
  return std::nullopt;
}

ReportData buildReport(const std::filesystem::path& dir, const ReportOptions& options) {
  const std::filesystem::path data = dir / "DATA";
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(data);
  const deckinspection::DeckSummary summary = deckinspection::summarizeDeck(deck, data.string());
  return buildReport(deck, summary,
                     recordfiles::readAccres(dir / "ACCRES", summary.samples, summary.motions, options.jobs),
                     options);
}

ReportData buildReport(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                       std::vector<recordfiles::Motion> motions, const ReportOptions& options) {
  requireOptions(options);
  ReportData r;
  r.deck = summary;
  r.options = options;
  r.spectra = suiteSpectra(deck, summary, motions, reportPeriods(summary, options.dense), options.jobs);
  r.band = resolveBand(options.rules.band, r.spectra.periods);
  if (options.t1) requireT1InPeriods(*options.t1, r.spectra.periods);
  const bool target = !r.spectra.target.empty();
  r.motions.resize(motions.size());
  runtime::parallelFor(motions.size(), options.jobs, [&](size_t m) {
    MotionReport& motion = r.motions[m];
    motion = motionReport(std::move(motions[m]), summary.dt);
    if (target) {
      motion.ratios = spectralRatios(r.spectra.motions[m], r.spectra.target);
      motion.ratio = ratioStats(r.spectra.periods, motion.ratios, r.band);
      if (options.dense) motion.ratio = withTrueExtremes(*motion.ratio, motion.acceleration, deck, r.band);
    }
  });
  if (target) {
    r.meanRatios = spectralRatios(r.spectra.mean, r.spectra.target);
    r.meanRatio = ratioStats(r.spectra.periods, r.meanRatios, r.band);
  }
  r.checks = acceptanceChecks(r.spectra, r.band, options.rules);
  if (options.components > 1) r.pairs = pairReports(r, options, summary.damping);
  if (target)
    for (PairReport& p : r.pairs)
      p.rotd100Ratio = ratioStats(r.spectra.periods, spectralRatios(p.rotd100, r.spectra.target), r.band);
  const size_t samples = r.motions.empty() ? 0 : r.motions.front().acceleration.size();
  r.stationaryPart =
      deckinspection::stationaryPart(deck, samples > 0 ? static_cast<double>(samples - 1) * summary.dt : 0.0);
  if (options.psd || needsPsd(options.codes.codes)) r.psd = reportPsd(r, options);
  r.codeChecks = codeChecks(r, options);
  r.passed = allPassed(r.codeChecks);
  return r;
}

}  // namespace reportdata
