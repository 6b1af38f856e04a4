#include "reportdata/report_data.h"

#include <functional>

#include "analysis/spectrum.h"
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

// The target as the record-by-record codes' own grid needs it: the periods
// it covers and its PSA (g) at any of them.
struct CodeGridTarget {
  double lo = 0.0, hi = 0.0;
  std::function<std::vector<double>(const std::vector<double>&)> psa;
};

std::optional<CodeGridTarget> deckCodeTarget(const deckinspection::LoadedDeck& deck) {
  if (!deckinspection::hasTarget(deck)) return std::nullopt;
  const groundsim::MotionProblem& p = *deck.problem;
  return CodeGridTarget{p.xresp(1), p.xresp(p.nresp), [&deck](const std::vector<double>& periods) {
                          return deckinspection::targetPsa(deck, periods);
                        }};
}

// A table's target is known over the report's periods, which it covers.
CodeGridTarget recordsCodeTarget(const std::vector<double>& reportPeriods,
                                 const std::function<double(double)>& target) {
  return {reportPeriods.front(), reportPeriods.back(), [target](const std::vector<double>& periods) {
            std::vector<double> psa;
            for (double t : periods) psa.push_back(target(t));
            return psa;
          }};
}

// Each motion's spectrum and the target on the grid the record-by-record
// codes name, whatever the report's own, kept to the periods the target covers.
GridSpectra nuclearSpectra(const CodeGridTarget& target, const ReportData& r, const NuclearRules& rules) {
  GridSpectra g;
  for (double t : nuclearGrid(rules, r.deck.dt))
    if (t >= target.lo && t <= target.hi) g.periods.push_back(t);
  g.target = target.psa(g.periods);
  for (const MotionReport& m : r.motions) {
    std::vector<double> psa;
    psa.reserve(g.periods.size());
    for (const analysis::SpectrumPoint& point :
         analysis::responseSpectrum(m.acceleration, r.deck.dt, g.periods, r.deck.damping))
      psa.push_back(point.psa / deckinspection::kDeckGravity);
    g.psa.push_back(std::move(psa));
  }
  return g;
}

std::vector<CodeCheck> codeChecks(const ReportData& r, const ReportOptions& o,
                                  const std::optional<CodeGridTarget>& target) {
  if (o.codes.codes.empty()) return genericCodeChecks(r.checks);
  CodeRequest request = o.codes;
  if (o.t1) request.ec8.t1 = *o.t1;
  if (!(request.ec8.agS > 0.0)) request.ec8.agS = r.deck.pgaG;
  if (request.asce7.periodLow == 0.0 && request.asce7.periodHigh == 0.0) {
    request.asce7.periodLow = r.band.lo;
    request.asce7.periodHigh = r.band.hi;
  }
  try {
    SuiteFacts facts = suiteFacts(r);
    if (const NuclearRules* rules = nuclearRulesAsked(request); rules && target)
      facts.nuclearSpectra = nuclearSpectra(*target, r, *rules);
    return requestedChecks(facts, request);
  } catch (const std::invalid_argument& e) {
    throw OptionError("--code", e.what());
  }
}

// What a recorded suite cannot give without being told.
void requireRecordOptions(const ReportOptions& o) {
  if (o.codes.ec8.agS > 0.0) return;
  for (const std::string& code : o.codes.codes)
    if (code == "ec8")
      throw OptionError("--code",
                        "ec8 on recorded motions needs --ag-s, the site's ag S (g): "
                        "there is no deck's pga to default to");
  if (o.targetPsd)
    throw OptionError("--psd-target",
                      "recorded motions have no requested pga to scale the density to: "
                      "give --ag-s");
}

// The deck's values as the records give them; the pga the density rule and
// ec8 scale to is --ag-s, which requireRecordOptions asks for when needed.
deckinspection::DeckSummary recordsSummary(const RecordSuite& suite, const ReportOptions& o) {
  deckinspection::DeckSummary d;
  d.title = suite.title;
  d.dt = suite.dt;
  d.samples = suite.motions.empty() ? 0 : static_cast<int>(suite.motions.front().size());
  d.duration = d.samples > 0 ? static_cast<double>(d.samples - 1) * suite.dt : 0.0;
  d.motions = static_cast<int>(suite.motions.size());
  d.damping = suite.damping;
  d.grid = suite.periods;
  d.targetPoints = suite.targetPoints;
  d.pgaG = o.codes.ec8.agS;
  return d;
}

using TrueExtremes = std::function<RatioStats(const RatioStats&, const recordfiles::Motion&, const Band&)>;

// Everything after the spectra, the same for a deck's motions and recorded ones.
void completeReport(ReportData& r, std::vector<recordfiles::Motion> motions, const TrueExtremes& extremes,
                    const std::optional<CodeGridTarget>& codeTarget) {
  const ReportOptions& options = r.options;
  r.band = resolveBand(options.rules.band, r.spectra.periods);
  if (options.t1) requireT1InPeriods(*options.t1, r.spectra.periods);
  const bool target = !r.spectra.target.empty();
  r.motions.resize(motions.size());
  runtime::parallelFor(motions.size(), options.jobs, [&](size_t m) {
    MotionReport& motion = r.motions[m];
    motion = motionReport(std::move(motions[m]), r.deck.dt);
    if (target) {
      motion.ratios = spectralRatios(r.spectra.motions[m], r.spectra.target);
      motion.ratio = ratioStats(r.spectra.periods, motion.ratios, r.band);
      if (options.dense) motion.ratio = extremes(*motion.ratio, motion.acceleration, r.band);
    }
  });
  if (target) {
    r.meanRatios = spectralRatios(r.spectra.mean, r.spectra.target);
    r.meanRatio = ratioStats(r.spectra.periods, r.meanRatios, r.band);
  }
  r.checks = acceptanceChecks(r.spectra, r.band, options.rules);
  if (options.components > 1) r.pairs = pairReports(r, options, r.deck.damping);
  if (target)
    for (PairReport& p : r.pairs)
      p.rotd100Ratio = ratioStats(r.spectra.periods, spectralRatios(p.rotd100, r.spectra.target), r.band);
  if (options.psd || needsPsd(options.codes.codes)) r.psd = reportPsd(r, options);
  r.codeChecks = codeChecks(r, options, codeTarget);
  r.passed = allPassed(r.codeChecks);
}

// One run folder's deck and motions, as a component of every motion.
struct FolderMotions {
  std::filesystem::path dir;
  deckinspection::LoadedDeck deck;
  deckinspection::DeckSummary summary;
  std::vector<recordfiles::Motion> motions;
};

FolderMotions readFolder(const std::filesystem::path& dir) {
  const std::filesystem::path data = dir / "DATA";
  FolderMotions f{dir, deckinspection::loadDeck(data), {}, {}};
  f.summary = deckinspection::summarizeDeck(f.deck, data.string());
  f.motions = recordfiles::readAccres(dir / "ACCRES", f.summary.samples, f.summary.motions);
  return f;
}

// Components must be sampled alike, motion by motion.
void requireSameRun(const FolderMotions& first, const FolderMotions& other) {
  const std::string a = first.dir.string(), b = other.dir.string();
  if (other.summary.motions != first.summary.motions)
    throw OptionError("--components", b + " holds " + std::to_string(other.summary.motions) + " motions, " +
                                          a + " " + std::to_string(first.summary.motions) +
                                          ": motion k of each folder is a component of group k");
  if (other.summary.dt != first.summary.dt)
    throw OptionError("--components", "the components differ in time step: " + b + " at " +
                                          decimalText(other.summary.dt) + " s, " + a + " at " +
                                          decimalText(first.summary.dt) + " s");
  if (other.summary.samples != first.summary.samples)
    throw OptionError("--components", "the components differ in length: " + b + " " +
                                          std::to_string(other.summary.samples) + " samples, " + a + " " +
                                          std::to_string(first.summary.samples));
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
  ReportData r = buildReport(
      deck, summary, recordfiles::readAccres(dir / "ACCRES", summary.samples, summary.motions, options.jobs),
      options);
  const std::vector<std::span<const double>> acc = accelerations(r.motions);
  r.pulse = readPulseFolder(dir, {acc, summary.dt, r.spectra.periods, summary.damping});
  if (options.seed) {
    try {
      r.seed = readSeedRun(*options.seed, {r.motions.size(), static_cast<size_t>(summary.samples), summary.dt,
                                           r.spectra.periods, summary.damping});
    } catch (const std::invalid_argument& e) {
      throw OptionError("--seed", e.what());
    }
  }
  return r;
}

ReportData buildReport(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                       std::vector<recordfiles::Motion> motions, const ReportOptions& options) {
  requireOptions(options);
  ReportData r;
  r.deck = summary;
  r.options = options;
  r.spectra = suiteSpectra(deck, summary, motions, reportPeriods(summary, options.dense), options.jobs);
  const size_t samples = motions.empty() ? 0 : motions.front().size();
  r.stationaryPart =
      deckinspection::stationaryPart(deck, samples > 0 ? static_cast<double>(samples - 1) * summary.dt : 0.0);
  completeReport(
      r, std::move(motions),
      [&deck](const RatioStats& stats, const recordfiles::Motion& acc, const Band& band) {
        return withTrueExtremes(stats, acc, deck, band);
      },
      deckCodeTarget(deck));
  r.otherDampings = otherDampingSpectra(deck, accelerations(r.motions), r.spectra.periods);
  return r;
}

ReportData buildReport(RecordSuite suite, const ReportOptions& options) {
  requireOptions(options);
  requireRecordOptions(options);
  ReportData r;
  r.recorded = true;
  r.sources = suite.files;
  r.deck = recordsSummary(suite, options);
  r.options = options;
  std::vector<double> target;
  for (double t : suite.periods) target.push_back(suite.target(t));
  r.spectra = suiteSpectra(suite.motions, suite.dt, suite.damping, std::move(suite.periods),
                           std::move(target), options.jobs);
  const auto targetPsa = [&suite](double period) {
    return suite.target(period) * deckinspection::kDeckGravity;
  };
  completeReport(
      r, std::move(suite.motions),
      [&](const RatioStats& stats, const recordfiles::Motion& acc, const Band& band) {
        return withTrueExtremes(stats, acc, suite.dt, suite.damping, targetPsa, band);
      },
      recordsCodeTarget(r.spectra.periods, suite.target));
  return r;
}

ReportData buildReport(const std::vector<std::filesystem::path>& dirs, const ReportOptions& options) {
  if (dirs.size() == 1) return buildReport(dirs.front(), options);
  if (options.components != static_cast<int>(dirs.size()))
    throw OptionError("--components", std::to_string(dirs.size()) + " run folders give " +
                                          (dirs.size() == 2 ? "pairs" : "triplets") + ": use --components " +
                                          std::to_string(dirs.size()));
  std::vector<FolderMotions> folders;
  for (const std::filesystem::path& dir : dirs) folders.push_back(readFolder(dir));
  for (size_t f = 1; f < folders.size(); ++f) requireSameRun(folders.front(), folders[f]);
  deckinspection::DeckSummary summary = folders.front().summary;
  summary.motions *= static_cast<int>(folders.size());
  std::vector<recordfiles::Motion> motions;
  for (size_t m = 0; m < folders.front().motions.size(); ++m)
    for (FolderMotions& f : folders) motions.push_back(std::move(f.motions[m]));
  ReportData r = buildReport(folders.front().deck, summary, std::move(motions), options);
  for (const std::filesystem::path& dir : dirs) r.sources.push_back(dir.string());
  return r;
}

}  // namespace reportdata
