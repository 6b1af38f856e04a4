#include "gmtool/refine_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "gmtool/interrupt_watch.h"
#include "gmtool/number_text.h"

namespace gmtool {
namespace {

std::string figure(double v) { return significant(v, kRefineDigits); }

// Column groups of the CSV, once for "before" and once for "after".
constexpr const char* kPhaseColumns[] = {
    "ratio_min",  "ratio_max", "rms_ln_ratio", "within_share", "pga_cm_s2", "pgv_cm_s", "pgd_cm",
    "v_end_cm_s", "d_end_cm",  "arias_m_s",    "d5_95_s",      "pgv_pga_s", "d5_75_s"};

std::array<double, std::size(kPhaseColumns)> phaseValues(const analysis::SpectralFit& f,
                                                         const analysis::RecordMeasures& m) {
  return {f.ratioMin, f.ratioMax, f.rmsLogRatio, f.withinShare, m.pga,       m.pgv,  m.pgd,
          m.vEnd,     m.dEnd,     m.arias,       m.d5_95,       m.pgvPerPga, m.d5_75};
}

// Columns of the change from seed to record, once per motion, after the phases.
constexpr const char* kChangeColumns[] = {"husid_max_diff",
                                          "fourier_ratio_band_min",
                                          "fourier_ratio_band_max",
                                          "fourier_ratio_band_rms_ln",
                                          "fourier_ratio_outside_min",
                                          "fourier_ratio_outside_max",
                                          "fourier_ratio_outside_rms_ln",
                                          "seed_scale"};

std::array<double, std::size(kChangeColumns)> changeValues(const MotionRefinement& r) {
  const analysis::RatioSpread &band = r.fourier.band, &outside = r.fourier.outside;
  return {r.husidMaxDiff, band.min,    band.max,      band.rmsLn,
          outside.min,    outside.max, outside.rmsLn, r.seedScale};
}

// Appended one piece at a time: g++ 12 at -O3 sees a false overlap in
// row += "," + figure(v).
template <size_t N>
void appendFigures(std::string& row, const std::array<double, N>& values) {
  for (double v : values) {
    row += ',';
    row += figure(v);
  }
}

// Columns of the seed brought to rest (MotionRefinement::atRest), the last
// of every row, so that the columns before keep their places.
constexpr const char* kAtRestColumns[] = {"at_rest_pga_cm_s2", "at_rest_pgv_cm_s", "at_rest_pgd_cm",
                                          "at_rest_arias_m_s", "at_rest_d5_95_s",  "at_rest_pgv_pga_s",
                                          "at_rest_d5_75_s"};

std::array<double, std::size(kAtRestColumns)> atRestValues(const analysis::RecordMeasures& m) {
  return {m.pga, m.pgv, m.pgd, m.arias, m.d5_95, m.pgvPerPga, m.d5_75};
}

// Columns after both phases: the periods of the written record's true
// extremes (ratio_min and ratio_max of "after").
constexpr const char* kExtremePeriodColumns[] = {"ratio_min_period_s", "ratio_max_period_s"};

std::array<double, std::size(kExtremePeriodColumns)> extremePeriods(const RatioExtremes& e) {
  return {e.minPeriod, e.maxPeriod};
}

// How the PGA was held in the record written (MotionRefinement::pgaHold),
// a column after the extremes' periods.
constexpr const char* kPgaHoldColumn = "pga_hold";

const char* pgaHoldText(analysis::PgaHold h) {
  switch (h) {
    case analysis::PgaHold::loosened:
      return "loosened";
    case analysis::PgaHold::released:
      return "released";
    case analysis::PgaHold::asAsked:
      break;
  }
  return "held";
}

// The summary's note on a PGA not held as asked.
std::string pgaHoldNote(analysis::PgaHold h) {
  switch (h) {
    case analysis::PgaHold::loosened:
      return "  PGA held within " + std::to_string(std::lround(100.0 * analysis::kPgaLooseMargin)) + " %";
    case analysis::PgaHold::released:
      return "  PGA not held";
    case analysis::PgaHold::asAsked:
      break;
  }
  return "";
}

// Columns of a pair, on the rows of both its components, with
// --components 2 only: the pair's measure against the target (its true
// extremes over the band) and its correlation, before and after.
constexpr const char* kPairPhaseColumns[] = {
    "pair_ratio_min",          "pair_ratio_max", "pair_ratio_min_period_s",
    "pair_ratio_max_period_s", "correlation",    "correlation_strong"};

std::array<double, std::size(kPairPhaseColumns)> pairPhaseValues(const PairPhase& p) {
  return {p.ratioMin, p.ratioMax, p.at.minPeriod, p.at.maxPeriod, p.correlation, p.correlationStrong};
}

// The pair of each motion, from 0; only motions of a pair are reported with pairs.
std::vector<size_t> pairOfMotions(const RefineReport& report) {
  std::vector<size_t> pairOf(report.motions.size(), 0);
  for (size_t k = 0; k < report.pairs.size(); ++k)
    pairOf[report.pairs[k].h1] = pairOf[report.pairs[k].h2] = k;
  return pairOf;
}

std::string pairCsvHeader() {
  std::string h = ",pair,measure,pair_converged";
  for (const char* phase : {"before_", "after_"})
    for (const char* c : kPairPhaseColumns) h += std::string(",") + phase + c;
  return h + ",correlation_exceeded";
}

std::string pairCsvCells(const RefineReport& report, size_t k) {
  const PairRefinement& p = report.pairs[k];
  // Appended in place: g++ 12 warns of an overlap in "," + std::string&&.
  std::string row = ",";
  row += std::to_string(k + 1);
  row += ',';
  row += report.measure;
  row += p.converged ? ",yes" : ",no";
  appendFigures(row, pairPhaseValues(p.before));
  appendFigures(row, pairPhaseValues(p.after));
  return row + "," + (p.correlationExceeded ? "yes" : "no");
}

nlohmann::json pairPhaseJson(const PairPhase& p) {
  const auto values = pairPhaseValues(p);
  nlohmann::json j;
  for (size_t i = 0; i < values.size(); ++i) j[kPairPhaseColumns[i]] = values[i];
  return j;
}

nlohmann::json pairsJson(const RefineReport& report) {
  nlohmann::json pairs = nlohmann::json::array();
  for (size_t k = 0; k < report.pairs.size(); ++k) {
    const PairRefinement& p = report.pairs[k];
    pairs.push_back({{"pair", k + 1},
                     {"h1", p.h1 + 1},
                     {"h2", p.h2 + 1},
                     {"converged", p.converged},
                     {"correlation_exceeded", p.correlationExceeded},
                     {"before", pairPhaseJson(p.before)},
                     {"after", pairPhaseJson(p.after)}});
  }
  return pairs;
}

std::string pairSummary(const RefineReport& report) {
  std::string s = "pair  motions   " + report.reportedMeasure + " before    " + report.reportedMeasure +
                  " after     correlation\n";
  for (size_t k = 0; k < report.pairs.size(); ++k) {
    const PairRefinement& p = report.pairs[k];
    s += padLeft(std::to_string(k + 1), 4) + "  " + padLeft(std::to_string(p.h1 + 1), 3) + ", " +
         padLeft(std::to_string(p.h2 + 1), 3) + "  " + padLeft(fixedPoint(p.before.ratioMin, 3), 6) + " - " +
         padLeft(fixedPoint(p.before.ratioMax, 3), 6) + "  " + padLeft(fixedPoint(p.after.ratioMin, 3), 6) +
         " - " + padLeft(fixedPoint(p.after.ratioMax, 3), 6) + "  " +
         padLeft(fixedPoint(p.after.correlation, 3), 6) + (p.converged ? "" : "  not converged") +
         (p.correlationExceeded ? "  correlation above limit" : "") + "\n";
  }
  return s;
}

// A pulse-like set's columns, once for "before" and once for "after", then
// whether the pulse was weakened, released, and which pulse the figures
// are of; only for a set with a pulse.
constexpr const char* kPulseColumns[] = {"pulse_pgv", "pulse_period_s", "pulse_indicator"};
constexpr const char* kWeakenedColumn = "pulse_weakened";
constexpr const char* kReleasedColumn = "pulse_released";
constexpr const char* kSourceColumn = "pulse_source";

// "given": the pulse of pulse.toml, fitted near its wavelet; "extracted":
// the one Baker's classification extracts (the given one not within the record).
const char* pulseSource(const PulseMeasures& p) { return p.given ? "given" : "extracted"; }

std::array<double, std::size(kPulseColumns)> pulseValues(const PulseMeasures& p) {
  return {p.pgv, p.period, p.indicator};
}

void appendPulseColumns(std::string& row, const MotionRefinement& r) {
  appendFigures(row, pulseValues(*r.pulseBefore));
  appendFigures(row, pulseValues(*r.pulseAfter));
  row += r.pulseWeakened ? ",yes" : ",no";
  row += r.pulseReleased ? ",yes" : ",no";
  row += std::string(",") + pulseSource(*r.pulseBefore);
}

void addPulseJson(nlohmann::json& phase, const PulseMeasures& p) {
  const auto values = pulseValues(p);
  for (size_t i = 0; i < values.size(); ++i) phase[kPulseColumns[i]] = values[i];
}

// How the pulse was treated, said once above the table.
std::string pulseLine(const RefinePulseSummary& p) {
  if (!p.kept)
    return "pulse of " + figure(p.period) + " s not held (--no-keep-pulse): the whole band matched\n";
  return "pulse of " + figure(p.period) + " s held: matched outside " + figure(p.windowLo) + " to " +
         figure(p.windowHi) +
         " s; converged means within the tolerance at every period of the band outside "
         "that window\n";
}

// With several dampings: where the record's spectra at two of them stand
// in a ratio the targets' does not allow (refine_dampings.h).
constexpr const char* kConflictColumns[] = {"damping_conflict_periods", "damping_conflict_first_period_s",
                                            "damping_conflict_last_period_s"};

std::array<double, std::size(kConflictColumns)> conflictValues(const DampingConflict& c) {
  return {static_cast<double>(c.periods), c.firstPeriod, c.lastPeriod};
}

nlohmann::json conflictJson(const DampingConflict& c) {
  return {{"periods", c.periods}, {"first_period_s", c.firstPeriod}, {"last_period_s", c.lastPeriod}};
}

// "<lead>dampings at odds at 12 periods, 0.04-0.0912 s", or nothing.
std::string conflictNote(const MotionRefinement& r, const std::string& lead) {
  if (!r.dampingConflict || r.dampingConflict->periods == 0) return "";
  const DampingConflict& c = *r.dampingConflict;
  // Appended in place: g++ 12 sees a false overlap in chained additions.
  std::string note = lead;
  note += "dampings at odds at ";
  note += std::to_string(c.periods);
  note += c.periods == 1 ? " period, " : " periods, ";
  note += figure(c.firstPeriod);
  if (c.periods > 1) {
    note += '-';
    note += figure(c.lastPeriod);
  }
  return note + " s";
}

bool anyConflict(const RefineReport& report) {
  return std::any_of(report.motions.begin(), report.motions.end(), [](const MotionRefinement& r) {
    return r.dampingConflict && r.dampingConflict->periods > 0;
  });
}

// Said once below the table when a motion has dampings at odds.
constexpr const char* kConflictExplained =
    "dampings at odds: at those periods the record's spectra at two dampings stand in a ratio that the "
    "targets' ratio does not allow within the tolerance, so no scaling of it meets both; at short periods "
    "every damped spectrum tends to the PGA, and targets whose ratio there differs from 1 cannot all be "
    "met\n";

// Where every motion is at odds the targets are the likelier cause, where
// only some are the matching.
std::string commonConflictLine(const DampingConflict& c) {
  if (c.periods == 0)
    return "no period is at odds for every motion: at each, another record of the set took the targets' "
           "ratio\n";
  std::string line = "at odds for every motion at ";
  line += std::to_string(c.periods);
  line += c.periods == 1 ? " period, " : " periods, ";
  line += figure(c.firstPeriod);
  if (c.periods > 1) {
    line += '-';
    line += figure(c.lastPeriod);
  }
  return line + " s: no record of the set took the targets' ratio between the dampings there\n";
}

nlohmann::json phaseJson(const analysis::SpectralFit& f, const analysis::RecordMeasures& m) {
  const auto values = phaseValues(f, m);
  nlohmann::json j;
  for (size_t i = 0; i < values.size(); ++i) j[kPhaseColumns[i]] = values[i];
  return j;
}

// "   0.868 -  1.212": the lowest and highest ratio of a fit.
std::string ratioRange(const analysis::SpectralFit& f) {
  return padLeft(fixedPoint(f.ratioMin, 3), 6) + " - " + padLeft(fixedPoint(f.ratioMax, 3), 6);
}

std::string summaryLine(size_t motion, const MotionRefinement& r) {
  return padLeft(std::to_string(motion), 6) + "  " + ratioRange(r.fitBefore) + "   " +
         ratioRange(r.fitAfter) + "   " + padLeft(fixedPoint(100.0 * r.fitAfter.withinShare, 1), 5) + " %  " +
         std::to_string(r.iterations) + (r.converged ? "" : "  not converged") +
         (r.pulseWeakened ? "  pulse weakened" : "") + (r.pulseReleased ? "  pulse not held" : "") +
         pgaHoldNote(r.pgaHold) + conflictNote(r, "  ") + "\n";
}

}  // namespace

std::string refineCsv(const RefineReport& report) {
  std::string csv = "motion,iterations,converged";
  for (const char* phase : {"before_", "after_"})
    for (const char* c : kPhaseColumns) csv += std::string(",") + phase + c;
  for (const char* c : kChangeColumns) csv += std::string(",") + c;
  for (const char* c : kExtremePeriodColumns) csv += std::string(",after_") + c;
  csv += std::string(",") + kPgaHoldColumn;
  if (!report.pairs.empty()) csv += pairCsvHeader();
  if (report.pulse) {
    for (const char* phase : {"before_", "after_"})
      for (const char* c : kPulseColumns) csv += std::string(",") + phase + c;
    csv += std::string(",") + kWeakenedColumn + "," + kReleasedColumn + "," + kSourceColumn;
  }
  const bool severalDampings = report.dampings.size() > 1;
  if (severalDampings)
    for (const char* c : kConflictColumns) csv += std::string(",") + c;
  for (const char* c : kAtRestColumns) csv += std::string(",") + c;
  csv += "\n";
  const std::vector<size_t> pairOf = pairOfMotions(report);
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const MotionRefinement& r = report.motions[m];
    std::string row =
        std::to_string(m + 1) + "," + std::to_string(r.iterations) + "," + (r.converged ? "yes" : "no");
    appendFigures(row, phaseValues(r.fitBefore, r.before));
    appendFigures(row, phaseValues(r.fitAfter, r.after));
    appendFigures(row, changeValues(r));
    appendFigures(row, extremePeriods(r.extremesAfter));
    row += std::string(",") + pgaHoldText(r.pgaHold);
    if (!report.pairs.empty()) row += pairCsvCells(report, pairOf[m]);
    if (report.pulse) appendPulseColumns(row, r);
    if (severalDampings) appendFigures(row, conflictValues(r.dampingConflict.value_or(DampingConflict{})));
    appendFigures(row, atRestValues(r.atRest));
    csv += row + "\n";
  }
  return csv;
}

std::string refineJson(const RefineReport& report, double tolerancePercent) {
  nlohmann::json j;
  j["out"] = report.out.string();
  j["tolerance_percent"] = tolerancePercent;
  j["periods"] = {
      {"first", report.periods.front()}, {"last", report.periods.back()}, {"count", report.periods.size()}};
  j["damping"] = report.dampings;
  if (report.pulse)
    j["pulse"] = {{"period_s", report.pulse->period},
                  {"kept", report.pulse->kept},
                  {"window_s", {report.pulse->windowLo, report.pulse->windowHi}}};
  j["motions"] = nlohmann::json::array();
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const MotionRefinement& r = report.motions[m];
    nlohmann::json after = phaseJson(r.fitAfter, r.after);
    const auto periods = extremePeriods(r.extremesAfter);
    for (size_t i = 0; i < periods.size(); ++i) after[kExtremePeriodColumns[i]] = periods[i];
    nlohmann::json motion = {{"motion", m + 1},
                             {"iterations", r.iterations},
                             {"converged", r.converged},
                             {"before", phaseJson(r.fitBefore, r.before)},
                             {"after", after}};
    const auto change = changeValues(r);
    for (size_t i = 0; i < change.size(); ++i) motion[kChangeColumns[i]] = change[i];
    motion[kPgaHoldColumn] = pgaHoldText(r.pgaHold);
    const auto atRest = atRestValues(r.atRest);
    for (size_t i = 0; i < atRest.size(); ++i) motion[kAtRestColumns[i]] = atRest[i];
    if (report.pulse) {
      addPulseJson(motion["before"], *r.pulseBefore);
      addPulseJson(motion["after"], *r.pulseAfter);
      motion[kWeakenedColumn] = r.pulseWeakened;
      motion[kReleasedColumn] = r.pulseReleased;
      motion[kSourceColumn] = pulseSource(*r.pulseBefore);
    }
    if (r.dampingConflict) motion["damping_conflict"] = conflictJson(*r.dampingConflict);
    j["motions"].push_back(std::move(motion));
  }
  if (report.commonConflict) j["damping_conflict_every_motion"] = conflictJson(*report.commonConflict);
  if (!report.pairs.empty()) {
    j["measure"] = report.measure;
    j["pair_measure"] = report.reportedMeasure;
    j["correlation_limit"] = report.correlationLimit;
    j["pairs"] = pairsJson(report);
  }
  return j.dump(2) + "\n";
}

std::string refineSummary(const RefineReport& report, double tolerancePercent) {
  const size_t motions = report.motions.size();
  std::string s = "refined " + std::to_string(motions) + (motions == 1 ? " motion" : " motions") + " of " +
                  std::to_string(report.samples) + " samples: " + std::to_string(report.periods.size()) +
                  " periods from " + figure(report.periods.front()) + " to " + figure(report.periods.back()) +
                  " s";
  if (report.dampings.size() > 1) s += " at " + std::to_string(report.dampings.size()) + " dampings";
  s += ", tolerance " + figure(tolerancePercent) + " %\n";
  if (report.pulse) s += pulseLine(*report.pulse);
  s += "motion  ratio before      ratio after       within  iterations\n";
  for (size_t m = 0; m < motions; ++m) s += summaryLine(m + 1, report.motions[m]);
  if (anyConflict(report)) s += kConflictExplained + commonConflictLine(*report.commonConflict);
  if (!report.pairs.empty()) s += pairSummary(report);
  s += "written: ";
  for (const std::string& name : report.written) s += (report.out / name).string() + ", ";
  s += (report.out / kRefineTable).string() + "\n";
  return s;
}

std::string nonConvergence(size_t motion, const MotionRefinement& r, const RefineOptions& o) {
  return "motion " + std::to_string(motion) + " did not converge (at most " +
         std::to_string(o.maxIterations) +
         " adjustments in each pass): " + figure(100.0 * r.fitAfter.withinShare) +
         " % of the points within " + figure(o.tolerancePercent) + " %, ratio " +
         figure(r.fitAfter.ratioMin) + " to " + figure(r.fitAfter.ratioMax) + conflictNote(r, "; ") +
         "; written in its best state";
}

std::string motionList(const std::vector<size_t>& motions) {
  std::string text;
  for (size_t i = 0; i < motions.size();) {
    size_t j = i;
    while (j + 1 < motions.size() && motions[j + 1] == motions[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(motions[i]);
    if (j >= i + 2) {
      text += '-';
      text += std::to_string(motions[j]);
    } else if (j == i + 1) {
      text += ", ";
      text += std::to_string(motions[j]);
    }
    i = j + 1;
  }
  return text;
}

std::string interruptionMessage(const RefineInterrupted& stop) {
  const size_t n = stop.unfinished.size();
  return "interrupted by " + signalName(stop.signal) + "; nothing written, " + stop.out.string() +
         " left as it was\ngmtool refine: not finished: " + (n == 1 ? "motion " : "motions ") +
         motionList(stop.unfinished) + (stop.matched ? " (matched, not yet measured as written)" : "") + "\n";
}

}  // namespace gmtool
