#include "gmtool/report_summary.h"

#include <algorithm>
#include <cctype>

#include "gmtool/number_text.h"

namespace gmtool {
namespace {

using reportdata::Check;
using reportdata::Outcome;
using reportdata::ReportData;

// Significant digits of the ratios and measures in sentences and the table.
constexpr int kShortDigits = 4;
// Motions the printed table lists one by one; the rest are summed up (the
// files and the JSON hold them all).
constexpr size_t kListedMotions = 50;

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

nlohmann::ordered_json spectraJson(const reportdata::SuiteSpectra& s) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (size_t i = 0; i < s.periods.size(); ++i) {
    nlohmann::ordered_json row;
    row["period_s"] = s.periods[i];
    row["target_psa_g"] = optionalNumber(!s.target.empty(), s.target.empty() ? 0.0 : s.target[i]);
    for (size_t m = 0; m < s.motions.size(); ++m)
      row["motion_" + std::to_string(m + 1) + "_psa_g"] = s.motions[m][i];
    row["mean_psa_g"] = s.mean[i];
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
                    {"end_velocity", r.endVelocity}});
  }
  return rows;
}

nlohmann::ordered_json checksJson(const ReportData& report) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const Check& c : report.checks) {
    const bool found = c.outcome != Outcome::skipped;
    rows.push_back(
        {{"check", c.motion == 0 ? std::string("suite_mean") : "motion_" + std::to_string(c.motion)},
         {"rule", checkRule(c, report)},
         {"outcome", outcomeName(c.outcome)},
         {"worst_ratio", optionalNumber(found, c.worstRatio)},
         {"worst_period_s", optionalNumber(found, c.worstPeriod)}});
  }
  return rows;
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
  size_t unlistedFailures = 0;
  for (const Check& c : report.checks) {
    if (static_cast<size_t>(c.motion) > listed) {
      unlistedFailures += c.outcome == Outcome::fail;
      continue;
    }
    std::string name = outcomeName(c.outcome);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    text += padLeft(name, 7) + "  " + checkRule(c, report) + " (" + checkFinding(c) + ")\n";
  }
  if (listed < report.motions.size())
    text += "   " + std::to_string(unlistedFailures) + " of motions " + std::to_string(listed + 1) + "-" +
            std::to_string(report.motions.size()) + " fail their check\n";
  text += "\nreport: " + (out / "report.html").string() + "\n";
  return text;
}

nlohmann::ordered_json summaryJson(const ReportData& report, const std::filesystem::path& out) {
  const deckinspection::DeckSummary& d = report.deck;
  const reportdata::AcceptanceRules& rules = report.options.rules;
  nlohmann::ordered_json j;
  j["title"] = d.title;
  j["deck"] = {{"dt_s", d.dt},
               {"samples", d.samples},
               {"motions", d.motions},
               {"cycles", d.cycles},
               {"pga_g", d.pgaG},
               {"damping", d.damping},
               {"grid_periods", d.grid.size()},
               {"target_points", d.targetPoints}};
  j["dense"] = report.options.dense;
  j["band_s"] = {report.band.lo, report.band.hi};
  j["mean_min"] = rules.meanMin;
  j["tolerance_percent"] = {rules.lowPercent, rules.highPercent};
  j["spectra"] = spectraJson(report.spectra);
  j["motions"] = motionsJson(report);
  j["mean_ratio_min"] =
      optionalNumber(report.meanRatio.has_value(), report.meanRatio ? report.meanRatio->min : 0.0);
  j["checks"] = checksJson(report);
  j["passed"] = report.passed;
  j["out"] = out.string();
  return j;
}

}  // namespace gmtool
