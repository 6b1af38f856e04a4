#include "gmtool/report_summary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

#include "gmtool/number_text.h"

namespace gmtool {
namespace {

using reportdata::Check;
using reportdata::CodeCheck;
using reportdata::Outcome;
using reportdata::ReportData;

// Significant digits of the ratios and measures in sentences and the table.
constexpr int kShortDigits = 4;
// Motions the printed table lists one by one; the rest are summed up (the
// files and the JSON hold them all).
constexpr size_t kListedMotions = 50;
// Checks of the asked codes the printed summary lists (the JSON holds them all).
constexpr size_t kListedChecks = 60;

std::string signedPercent(double p) {
  std::string text = p > 0.0 ? "+" : "";
  text += significant(p, kShortDigits);
  text += " %";
  return text;
}

std::string row(const std::vector<std::string>& cells) {
  static constexpr size_t kWidths[] = {6, 8, 9, 8, 11, 10, 10, 8};
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i)
    line += i < std::size(kWidths) ? padLeft(cells[i], kWidths[i]) + " " : " " + cells[i];
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

std::string ratioCell(const std::optional<reportdata::RatioStats>& r, double reportdata::RatioStats::*field) {
  return r ? fixedPoint((*r).*field, 3) : "-";
}

nlohmann::ordered_json optionalNumber(bool present, double v) {
  return present ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
}

// Appends a key the object does not hold yet, without the search for it
// that operator[] makes in an ordered object: a row of 1000 motions' spectra
// would cost half a million key comparisons.
void appendNew(nlohmann::ordered_json::object_t& object, std::string key, nlohmann::ordered_json value) {
  static_cast<nlohmann::ordered_json::object_t::Container&>(object).emplace_back(std::move(key),
                                                                                 std::move(value));
}

nlohmann::ordered_json spectraJson(const reportdata::SuiteSpectra& s,
                                   std::span<const reportdata::PairReport> pairs) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (size_t i = 0; i < s.periods.size(); ++i) {
    nlohmann::ordered_json::object_t row;
    row.reserve(3 + s.motions.size() + 2 * pairs.size());
    appendNew(row, "period_s", s.periods[i]);
    appendNew(row, "target_psa_g", optionalNumber(!s.target.empty(), s.target.empty() ? 0.0 : s.target[i]));
    for (size_t m = 0; m < s.motions.size(); ++m)
      appendNew(row, "motion_" + std::to_string(m + 1) + "_psa_g", s.motions[m][i]);
    appendNew(row, "mean_psa_g", s.mean[i]);
    for (size_t k = 0; k < pairs.size(); ++k) {
      const std::string pair = "pair_" + std::to_string(k + 1);
      appendNew(row, pair + "_rotd50_psa_g", pairs[k].rotd50[i]);
      appendNew(row, pair + "_rotd100_psa_g", pairs[k].rotd100[i]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

nlohmann::ordered_json motionsJson(const ReportData& report) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const reportdata::MotionReport& r = report.motions[m];
    const bool ratio = r.ratio.has_value();
    rows.push_back({{"motion", m + 1},
                    {"pga_g", r.pgaG},
                    {"pgv_cm_s", r.measures.pgv},
                    {"pgd_cm", r.measures.pgd},
                    {"arias_m_s", r.measures.arias},
                    {"d5_95_s", r.measures.d5_95},
                    {"v_end_cm_s", r.measures.vEnd},
                    {"d_end_cm", r.measures.dEnd},
                    {"ratio_min", optionalNumber(ratio, ratio ? r.ratio->min : 0.0)},
                    {"ratio_max", optionalNumber(ratio, ratio ? r.ratio->max : 0.0)},
                    {"rms_ln_ratio", optionalNumber(ratio, ratio ? r.ratio->rmsLn : 0.0)},
                    {"lone_peak", r.lonePeak},
                    {"end_velocity", r.endVelocity},
                    {"displacement_drift", r.displacementDrift}});
    if (report.pairs.empty()) continue;
    const auto member = reportdata::pairMember(report, m);
    rows.back()["pair"] = member ? nlohmann::ordered_json(member->pair + 1) : nlohmann::ordered_json(nullptr);
    rows.back()["correlation"] =
        optionalNumber(member.has_value(), member ? report.pairs[member->pair].correlation.whole : 0.0);
  }
  return rows;
}

nlohmann::ordered_json pairsJson(const ReportData& report) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (size_t k = 0; k < report.pairs.size(); ++k) {
    const reportdata::PairReport& p = report.pairs[k];
    const bool ratio = p.rotd100Ratio.has_value();
    nlohmann::ordered_json row = {{"pair", k + 1},
                                  {"h1", p.group.h1 + 1},
                                  {"h2", p.group.h2 + 1},
                                  {"correlation", p.correlation.whole},
                                  {"correlation_strong", p.correlation.strong}};
    if (p.group.v) row["v"] = *p.group.v + 1;
    if (p.h1WithV && p.h2WithV) {
      row["correlation_h1_v"] = p.h1WithV->whole;
      row["correlation_h2_v"] = p.h2WithV->whole;
    }
    if (p.angleAtT1) row["rotd100_angle_deg_at_t1"] = *p.angleAtT1;
    row["rotd100_ratio_min"] = optionalNumber(ratio, ratio ? p.rotd100Ratio->min : 0.0);
    row["rotd100_ratio_max"] = optionalNumber(ratio, ratio ? p.rotd100Ratio->max : 0.0);
    rows.push_back(std::move(row));
  }
  return rows;
}

nlohmann::ordered_json psdJson(const reportdata::SuitePsd& psd) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (size_t i = 0; i < psd.frequencies.size(); ++i) {
    nlohmann::ordered_json row;
    row["frequency_hz"] = psd.frequencies[i];
    const bool target = !psd.target.empty() && !std::isnan(psd.target[i]);
    row["target_psd_cm2_s3"] = optionalNumber(target, target ? psd.target[i] : 0.0);
    for (size_t m = 0; m < psd.motions.size(); ++m)
      row["motion_" + std::to_string(m + 1) + "_psd_cm2_s3"] = psd.motions[m][i];
    rows.push_back(std::move(row));
  }
  return rows;
}

// code, clause, rule, subject, value, limit, outcome, and where the figure was found.
nlohmann::ordered_json codeCheckJson(const CodeCheck& c) {
  nlohmann::ordered_json j = {
      {"code", c.code},
      {"clause", c.clause},
      {"rule", c.rule},
      {"subject", c.subject},
      {"value", optionalNumber(c.outcome != Outcome::skipped && std::isfinite(c.value), c.value)},
      {"limit", c.limit},
      {"outcome", outcomeName(c.outcome)}};
  if (c.period) j["period_s"] = *c.period;
  if (c.frequency) j["frequency_hz"] = *c.frequency;
  return j;
}

// The generic checks keep the keys they had before the codes' (check, the
// sentence as rule, worst_ratio, worst_period_s).
nlohmann::ordered_json genericCheckJson(const Check& c, const CodeCheck& code, const ReportData& report) {
  const bool found = c.outcome != Outcome::skipped;
  nlohmann::ordered_json j = {
      {"check", c.motion == 0 ? std::string("suite_mean") : "motion_" + std::to_string(c.motion)}};
  j.update(codeCheckJson(code));
  j["rule"] = checkRule(c, report);
  j["worst_ratio"] = optionalNumber(found, c.worstRatio);
  j["worst_period_s"] = optionalNumber(found, c.worstPeriod);
  return j;
}

nlohmann::ordered_json checksJson(const ReportData& report) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  const bool generic = report.options.codes.codes.empty();
  for (size_t i = 0; i < report.codeChecks.size(); ++i)
    rows.push_back(generic ? genericCheckJson(report.checks[i], report.codeChecks[i], report)
                           : codeCheckJson(report.codeChecks[i]));
  return rows;
}

// "ec8 3.2.3.1.2(4)c, suite: <rule>: 0.9312 (limit 0.9, at 0.21 s)"
std::string codeCheckLine(const CodeCheck& c) {
  std::string line = c.code + " " + c.clause + ", " + c.subject + ": " + c.rule + ": ";
  if (c.outcome == Outcome::skipped) return line + "skipped: the suite lacks the figures it reads";
  line += significant(c.value, kShortDigits) + " (limit " + significant(c.limit, kShortDigits);
  if (c.period) line += ", at " + significant(*c.period, kShortDigits) + " s";
  if (c.frequency) line += ", at " + significant(*c.frequency, kShortDigits) + " Hz";
  return line + ")";
}

std::string upperOutcome(Outcome outcome) {
  std::string name = outcomeName(outcome);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

std::string codeChecksText(const ReportData& report) {
  std::string text = "Checks of";
  for (const std::string& code : report.options.codes.codes) text += " " + code;
  text += ":\n";
  size_t failed = 0;
  for (size_t i = 0; i < report.codeChecks.size(); ++i) {
    const CodeCheck& c = report.codeChecks[i];
    failed += c.outcome == Outcome::fail;
    if (i < kListedChecks) text += padLeft(upperOutcome(c.outcome), 7) + "  " + codeCheckLine(c) + "\n";
  }
  if (report.codeChecks.size() > kListedChecks)
    text += "   " + std::to_string(report.codeChecks.size() - kListedChecks) + " more checks in --json; " +
            std::to_string(failed) + " of all " + std::to_string(report.codeChecks.size()) + " fail\n";
  return text;
}

std::string pageLine(const std::filesystem::path& out) {
  return "\nreport: " + (out / "report.html").string() + "\n";
}

// One line per pair: its components, their correlation and RotD100's ratio range.
std::string pairsText(const ReportData& report) {
  if (report.pairs.empty()) return "";
  std::string text;
  for (size_t k = 0; k < std::min(report.pairs.size(), kListedMotions); ++k) {
    const reportdata::PairReport& p = report.pairs[k];
    text += "pair " + std::to_string(k + 1) + " (motions " + std::to_string(p.group.h1 + 1) + ", " +
            std::to_string(p.group.h2 + 1) + "): correlation " + fixedPoint(p.correlation.whole, 3) +
            ", strong motion " + fixedPoint(p.correlation.strong, 3);
    if (p.angleAtT1) text += ", RotD100 at T1 along " + std::to_string(*p.angleAtT1) + " deg";
    if (p.rotd100Ratio)
      text += ", RotD100 / target " + fixedPoint(p.rotd100Ratio->min, 3) + ".." +
              fixedPoint(p.rotd100Ratio->max, 3);
    text += "\n";
  }
  if (report.pairs.size() > kListedMotions)
    text += "(pairs " + std::to_string(kListedMotions + 1) + "-" + std::to_string(report.pairs.size()) +
            " in pairs.csv)\n";
  return text + "\n";
}

}  // namespace

const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::pass:
      return "pass";
    case Outcome::fail:
      return "fail";
    case Outcome::skipped:
      return "skipped";
  }
  return "skipped";
}

std::string checkRule(const Check& check, const ReportData& report) {
  const reportdata::AcceptanceRules& rules = report.options.rules;
  if (check.motion == 0)
    return "suite mean >= " + significant(rules.meanMin, kShortDigits) + " x target over " +
           reportdata::bandText(report.band);
  return "motion " + std::to_string(check.motion) + " within " + signedPercent(rules.lowPercent) + ".." +
         signedPercent(rules.highPercent) + " of target over " + reportdata::bandText(report.band);
}

std::string checkFinding(const Check& check) {
  if (check.outcome == Outcome::skipped) return "skipped: the deck has no target points";
  return (check.motion == 0 ? "lowest ratio " : "worst ratio ") + fixedPoint(check.worstRatio, 3) + " at " +
         significant(check.worstPeriod, kShortDigits) + " s";
}

std::string motionFlags(const reportdata::MotionReport& motion) {
  std::string flags;
  if (motion.lonePeak) flags = "lone peak";
  if (motion.endVelocity) flags += std::string(flags.empty() ? "" : ", ") + "end velocity";
  if (motion.displacementDrift) flags += std::string(flags.empty() ? "" : ", ") + "displacement drift";
  return flags;
}

std::string summaryText(const ReportData& report, const std::filesystem::path& out) {
  const deckinspection::DeckSummary& d = report.deck;
  std::string text = (d.title.empty() ? std::string("(untitled deck)") : d.title) + "\n";
  text += std::to_string(d.motions) + " motions of " + std::to_string(d.samples) + " samples at " +
          significant(d.dt) + " s, damping " + significant(d.damping) + ", " +
          std::to_string(report.spectra.periods.size()) + " periods, band " +
          reportdata::bandText(report.band) + "\n\n";
  text += row(
      {"motion", "pga_g", "pgv_cm_s", "pgd_cm", "v_end_cm_s", "ratio_min", "ratio_max", "rms_ln", "flags"});
  const size_t listed = std::min(report.motions.size(), kListedMotions);
  for (size_t m = 0; m < listed; ++m) {
    const reportdata::MotionReport& r = report.motions[m];
    text += row({std::to_string(m + 1), fixedPoint(r.pgaG, 4), significant(r.measures.pgv, kShortDigits),
                 significant(r.measures.pgd, kShortDigits), significant(r.measures.vEnd, kShortDigits),
                 ratioCell(r.ratio, &reportdata::RatioStats::min),
                 ratioCell(r.ratio, &reportdata::RatioStats::max),
                 ratioCell(r.ratio, &reportdata::RatioStats::rmsLn), motionFlags(r)});
  }
  if (report.meanRatio)
    text += row({"mean", "", "", "", "", ratioCell(report.meanRatio, &reportdata::RatioStats::min),
                 ratioCell(report.meanRatio, &reportdata::RatioStats::max),
                 ratioCell(report.meanRatio, &reportdata::RatioStats::rmsLn)});
  if (listed < report.motions.size())
    text += "(motions " + std::to_string(listed + 1) + "-" + std::to_string(report.motions.size()) +
            " in motions.csv)\n";
  text += "\n";
  text += pairsText(report);
  if (!report.options.codes.codes.empty()) return text + codeChecksText(report) + pageLine(out);
  text += "Generic checks (--code NAME applies a design code's rules):\n";
  size_t unlistedFailures = 0;
  for (const Check& c : report.checks) {
    if (static_cast<size_t>(c.motion) > listed) {
      unlistedFailures += c.outcome == Outcome::fail;
      continue;
    }
    text +=
        padLeft(upperOutcome(c.outcome), 7) + "  " + checkRule(c, report) + " (" + checkFinding(c) + ")\n";
  }
  if (listed < report.motions.size())
    text += "   " + std::to_string(unlistedFailures) + " of motions " + std::to_string(listed + 1) + "-" +
            std::to_string(report.motions.size()) + " fail their check\n";
  return text + pageLine(out);
}

nlohmann::ordered_json summaryJson(const ReportData& report, const std::filesystem::path& out) {
  const deckinspection::DeckSummary& d = report.deck;
  const reportdata::AcceptanceRules& rules = report.options.rules;
  nlohmann::ordered_json j;
  j["title"] = d.title;
  // Recorded motions keep the keys; what only a deck has is null.
  const bool deck = !report.recorded;
  j["deck"] = {{"dt_s", d.dt},
               {"samples", d.samples},
               {"motions", d.motions},
               {"cycles", deck ? nlohmann::ordered_json(d.cycles) : nlohmann::ordered_json(nullptr)},
               {"pga_g", optionalNumber(deck, d.pgaG)},
               {"damping", d.damping},
               {"grid_periods", d.grid.size()},
               {"target_points", d.targetPoints}};
  if (report.recorded) j["records"] = report.sources;
  if (!report.recorded && !report.sources.empty()) j["run_folders"] = report.sources;
  j["dense"] = report.options.dense;
  j["band_s"] = {report.band.lo, report.band.hi};
  j["mean_min"] = rules.meanMin;
  j["tolerance_percent"] = {rules.lowPercent, rules.highPercent};
  j["components"] = report.options.components;
  if (report.options.t1) j["t1_s"] = *report.options.t1;
  j["codes"] = report.options.codes.codes;
  j["spectra"] = spectraJson(report.spectra, report.pairs);
  j["motions"] = motionsJson(report);
  if (!report.pairs.empty()) j["pairs"] = pairsJson(report);
  if (report.psd) j["psd"] = psdJson(*report.psd);
  j["mean_ratio_min"] =
      optionalNumber(report.meanRatio.has_value(), report.meanRatio ? report.meanRatio->min : 0.0);
  j["checks"] = checksJson(report);
  j["passed"] = report.passed;
  j["out"] = out.string();
  return j;
}

}  // namespace gmtool
