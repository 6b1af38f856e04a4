#include "gmtool/report_page.h"

#include <algorithm>
#include <array>

#include "gmtool/html_text.h"
#include "gmtool/number_text.h"
#include "gmtool/report_summary.h"
#include "gmtool/svg_plot.h"
#include "reportdata/record_flags.h"

namespace gmtool {
namespace {

using reportdata::ReportData;

// Ten colours that stay apart on screen and in print; motions beyond ten reuse them.
constexpr std::array<const char*, 10> kMotionColours = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                                        "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                                        "#bcbd22", "#17becf"};
constexpr const char* kTargetColour = "#000000";
constexpr const char* kMeanColour = "#b2182b";
constexpr const char* kLimitColour = "#555555";
constexpr const char* kMeanLimitColour = "#b2182b";

constexpr int kDigits = 4;

// Motions the page details one by one (series, time histories, table rows,
// checks); a larger suite is summed up beyond them, and is whole in the CSV
// files and the JSON. Keeps the page readable and its size bounded.
constexpr size_t kPageMotions = 50;

size_t shownMotions(const ReportData& r) { return std::min(r.motions.size(), kPageMotions); }

constexpr const char* kStyle = R"(
body { font-family: sans-serif; color: #111; max-width: 1000px; margin: 1.5em auto; padding: 0 1em; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0; font-size: 0.9em; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: right; }
th { background: #eee; }
td.text, th.text, table.checks th, table.motions td:last-child { text-align: left; }
.pass { color: #0a6b19; font-weight: bold; }
.fail { color: #b00020; font-weight: bold; }
.skipped { color: #666; font-weight: bold; }
.verdict { font-size: 1.1em; padding: 0.4em 0.6em; border: 2px solid; display: inline-block; }
svg { max-width: 100%; height: auto; display: block; margin: 0.6em 0; font-size: 12px; }
svg .grid { stroke: #ddd; stroke-width: 1; }
svg .frame { stroke: #444; stroke-width: 1; }
svg .plot-title { font-weight: bold; font-size: 13px; }
.note { color: #555; }
@page { margin: 12mm; }
@media print {
  body { max-width: none; margin: 0; }
  svg, table, .motion { break-inside: avoid; }
}
)";

std::string motionColour(size_t m) { return kMotionColours[m % kMotionColours.size()]; }
std::string motionAttribute(size_t m) { return "data-motion=\"" + std::to_string(m + 1) + "\""; }

std::string row(const std::vector<std::string>& cells, const char* tag = "td") {
  std::string s = "<tr>";
  for (const std::string& c : cells) s += std::string("<") + tag + ">" + c + "</" + tag + ">";
  return s + "</tr>\n";
}

std::string deckTable(const ReportData& r) {
  const deckinspection::DeckSummary& d = r.deck;
  const auto line = [](const std::string& name, const std::string& value) {
    return "<tr><th class=\"text\">" + name + "</th><td class=\"text\">" + value + "</td></tr>\n";
  };
  std::string s = "<table class=\"deck\">\n";
  s += line("motions", std::to_string(d.motions) + " of " + std::to_string(d.samples) + " samples at " +
                           significant(d.dt) + " s (" + significant(d.dt * (d.samples - 1)) + " s)");
  s += line("requested PGA", significant(d.pgaG) + " g");
  s += line("damping", significant(d.damping * 100.0) + " % of critical");
  s += line("matching cycles", std::to_string(d.cycles));
  s += line("period grid", std::to_string(d.grid.size()) + " periods, " + significant(d.grid.front()) +
                               "&ndash;" + significant(d.grid.back()) + " s");
  s += line("spectra computed at", std::to_string(r.spectra.periods.size()) + " periods" +
                                       (r.options.dense ? " (dense: 100 per decade)" : " (the grid)"));
  s += line("target points", d.targetPoints > 0 ? std::to_string(d.targetPoints) : "none");
  s += line("envelope case, seed", std::to_string(d.envelopeCase) + ", " + significant(d.seed));
  s += line("checked band", significant(r.band.lo) + "&ndash;" + significant(r.band.hi) + " s");
  return s + "</table>\n";
}

std::string checksSection(const ReportData& r) {
  std::string s = "<h2 id=\"checks\">Acceptance checks</h2>\n";
  if (r.spectra.target.empty())
    s += "<p class=\"note\">The deck has no target points: the checks against the target are skipped.</p>\n";
  else
    s += std::string("<p class=\"verdict ") + (r.passed ? "pass\">All checks pass" : "fail\">A check fails") +
         "</p>\n";
  s += "<table class=\"checks\">\n" + row({"result", "rule", "finding"}, "th");
  size_t hiddenFailures = 0;
  for (const reportdata::Check& c : r.checks) {
    if (static_cast<size_t>(c.motion) > shownMotions(r)) {
      hiddenFailures += c.outcome == reportdata::Outcome::fail;
      continue;
    }
    std::string name = outcomeName(c.outcome);
    s += "<tr><td class=\"text " + name + "\">" + name + "</td><td class=\"text\">" +
         escapeHtml(checkRule(c, r)) + "</td><td class=\"text\">" + escapeHtml(checkFinding(c)) +
         "</td></tr>\n";
  }
  s += "</table>\n";
  if (r.motions.size() > shownMotions(r))
    s += "<p class=\"note\">Motions " + std::to_string(shownMotions(r) + 1) + "&ndash;" +
         std::to_string(r.motions.size()) + ": " + std::to_string(hiddenFailures) +
         " fail their check (see motions.csv or --json).</p>\n";
  s += "<h3>Flags</h3>\n<ul class=\"flags\">\n";
  bool any = false;
  for (size_t m = 0; m < shownMotions(r); ++m) {
    const reportdata::MotionReport& mr = r.motions[m];
    const std::string motion = "motion " + std::to_string(m + 1);
    if (mr.lonePeak)
      s += "<li class=\"flag lone-peak\">" + motion + ": its peak sample (" +
           significant(mr.measures.pga, kDigits) +
           " cm/s&sup2;) stands alone, more than twice the magnitude of its neighbours</li>\n";
    if (mr.endVelocity)
      s += "<li class=\"flag end-velocity\">" + motion + ": ends with velocity " +
           significant(mr.measures.vEnd, kDigits) + " cm/s, above " +
           significant(reportdata::kEndVelocityFraction * 100.0) + " % of its PGV (" +
           significant(mr.measures.pgv, kDigits) + " cm/s)</li>\n";
    any = any || mr.lonePeak || mr.endVelocity;
  }
  if (!any) s += "<li>none</li>\n";
  size_t hiddenFlags = 0;
  for (size_t m = shownMotions(r); m < r.motions.size(); ++m)
    hiddenFlags += r.motions[m].lonePeak || r.motions[m].endVelocity;
  if (hiddenFlags > 0)
    s += "<li>" + std::to_string(hiddenFlags) + " of motions " + std::to_string(shownMotions(r) + 1) +
         "&ndash;" + std::to_string(r.motions.size()) + " flagged (see --json)</li>\n";
  return s + "</ul>\n";
}

// The band of the per-motion tolerance around the target, over the checked periods.
svg::Area toleranceArea(const ReportData& r) {
  svg::Area a{"tolerance", "motion tolerance", kLimitColour, {}, {}, {}};
  const reportdata::AcceptanceRules& rules = r.options.rules;
  for (size_t i = 0; i < r.spectra.periods.size(); ++i) {
    if (!reportdata::inBand(r.band, r.spectra.periods[i])) continue;
    a.x.push_back(r.spectra.periods[i]);
    a.low.push_back(r.spectra.target[i] * (1.0 + rules.lowPercent / 100.0));
    a.high.push_back(r.spectra.target[i] * (1.0 + rules.highPercent / 100.0));
  }
  return a;
}

std::vector<svg::Rule> bandEdges(const ReportData& r) {
  const std::vector<double>& t = r.spectra.periods;
  if (r.band.lo <= t.front() && r.band.hi >= t.back()) return {};
  return {{false, r.band.lo, "band-edge", "checked band", kLimitColour, true},
          {false, r.band.hi, "band-edge", "", kLimitColour, true}};
}

std::string spectraPlot(const ReportData& r) {
  const reportdata::SuiteSpectra& s = r.spectra;
  svg::Plot p;
  p.id = "spectra";
  p.cssClass = "plot";
  p.title = "Pseudo-acceleration spectra, " + significant(r.deck.damping * 100.0) + " % damping";
  std::vector<std::span<const double>> ys(s.motions.begin(),
                                          s.motions.begin() + static_cast<std::ptrdiff_t>(shownMotions(r)));
  ys.push_back(s.mean);
  if (!s.target.empty()) {
    svg::Area tolerance = toleranceArea(r);
    ys.push_back(tolerance.low);
    ys.push_back(tolerance.high);
    p.areas.push_back(std::move(tolerance));
  }
  p.x = svg::fitAxis(svg::Scale::log, "period (s)", {s.periods});
  p.y = svg::fitAxis(svg::Scale::log, "PSA (g)", ys);
  p.rules = bandEdges(r);
  for (size_t m = 0; m < shownMotions(r); ++m)
    p.series.push_back({"series motion", motionAttribute(m), "motion " + std::to_string(m + 1),
                        motionColour(m), 1.0, false, s.periods, s.motions[m]});
  if (!s.target.empty()) {
    std::vector<double> meanLimit;
    for (double t : s.target) meanLimit.push_back(t * r.options.rules.meanMin);
    p.series.push_back({"series target", "", "target", kTargetColour, 2.2, false, s.periods, s.target});
    p.series.push_back({"limit mean-min", "", significant(r.options.rules.meanMin) + " x target",
                        kMeanLimitColour, 1.2, true, s.periods, std::move(meanLimit)});
  }
  p.series.push_back({"series mean", "", "suite mean", kMeanColour, 2.4, false, s.periods, s.mean});
  return svg::render(p);
}

std::string ratioPlot(const ReportData& r) {
  const reportdata::AcceptanceRules& rules = r.options.rules;
  const double low = 1.0 + rules.lowPercent / 100.0, high = 1.0 + rules.highPercent / 100.0;
  svg::Plot p;
  p.id = "ratios";
  p.cssClass = "plot";
  p.title = "Achieved / target";
  p.height = 360.0;
  const std::vector<double> limits = {low, high, rules.meanMin, 1.0};
  std::vector<std::span<const double>> ys = {limits, r.meanRatios};
  for (size_t m = 0; m < shownMotions(r); ++m) ys.push_back(r.motions[m].ratios);
  p.x = svg::fitAxis(svg::Scale::log, "period (s)", {r.spectra.periods});
  p.y = svg::fitAxis(svg::Scale::linear, "ratio", ys);
  p.rules = {{true, 1.0, "limit unity", "", kTargetColour, false},
             {true, low, "limit tolerance", "motion tolerance", kLimitColour, true},
             {true, high, "limit tolerance", "", kLimitColour, true},
             {true, rules.meanMin, "limit mean-min", "mean limit", kMeanLimitColour, true}};
  for (const svg::Rule& edge : bandEdges(r)) p.rules.push_back(edge);
  for (size_t m = 0; m < shownMotions(r); ++m)
    p.series.push_back({"series motion", motionAttribute(m), "motion " + std::to_string(m + 1),
                        motionColour(m), 1.0, false, r.spectra.periods, r.motions[m].ratios});
  p.series.push_back(
      {"series mean", "", "suite mean", kMeanColour, 2.4, false, r.spectra.periods, r.meanRatios});
  return svg::render(p);
}

std::string motionsTable(const ReportData& r) {
  std::string s = "<table class=\"motions\">\n";
  s += row({"motion", "PGA (g)", "PGV (cm/s)", "PGD (cm)", "Arias (m/s)", "D5&ndash;95 (s)", "v end (cm/s)",
            "d end (cm)", "ratio min", "ratio max", "rms ln ratio", "flags"},
           "th");
  for (size_t m = 0; m < shownMotions(r); ++m) {
    const reportdata::MotionReport& mr = r.motions[m];
    const analysis::RecordMeasures& x = mr.measures;
    std::vector<std::string> cells = {std::to_string(m + 1)};
    for (double v : {mr.pgaG, x.pgv, x.pgd, x.arias, x.d5_95, x.vEnd, x.dEnd})
      cells.push_back(significant(v, kDigits));
    for (double reportdata::RatioStats::*field :
         {&reportdata::RatioStats::min, &reportdata::RatioStats::max, &reportdata::RatioStats::rmsLn})
      cells.push_back(mr.ratio ? fixedPoint((*mr.ratio).*field, 3) : "&ndash;");
    cells.push_back(escapeHtml(motionFlags(mr)));
    s += row(cells);
  }
  return s + "</table>\n";
}

std::string historyPlot(const ReportData& r, size_t m, const char* kind, const std::string& label,
                        const std::vector<double>& values) {
  std::vector<double> time(values.size());
  for (size_t i = 0; i < time.size(); ++i) time[i] = static_cast<double>(i) * r.deck.dt;
  svg::Plot p;
  p.id = "history-" + std::to_string(m + 1) + "-" + kind;
  p.cssClass = "history";
  p.title = "Motion " + std::to_string(m + 1) + ": " + label;
  p.height = 200.0;
  p.x = svg::fitAxis(svg::Scale::linear, "time (s)", {time});
  p.y = svg::fitAxis(svg::Scale::linear, label, {values}, true);
  p.rules = {{true, 0.0, "zero", "", "#999999", false}};
  p.series.push_back({std::string("series history ") + kind, motionAttribute(m), "", motionColour(m), 1.0,
                      false, std::move(time), values});
  return svg::render(p);
}

std::string historiesSection(const ReportData& r) {
  std::string s = "<h2 id=\"histories\">Time histories</h2>\n";
  for (size_t m = 0; m < shownMotions(r); ++m) {
    const reportdata::MotionReport& mr = r.motions[m];
    s += "<section class=\"motion\" id=\"motion-" + std::to_string(m + 1) + "\">\n";
    s += historyPlot(r, m, "acc", "acceleration (cm/s\xc2\xb2)", mr.acceleration);
    s += historyPlot(r, m, "vel", "velocity (cm/s)", mr.velocity);
    s += historyPlot(r, m, "disp", "displacement (cm)", mr.displacement);
    s += "</section>\n";
  }
  return s;
}

}  // namespace

std::string reportPage(const ReportData& r) {
  const std::string title = r.deck.title.empty() ? std::string("Untitled deck") : r.deck.title;
  std::string s = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  s += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  s += "<title>Report: " + escapeHtml(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  s += "<h1>" + escapeHtml(title) + "</h1>\n" + deckTable(r);
  if (r.motions.size() > shownMotions(r))
    s += "<p class=\"note\">This page details motions 1&ndash;" + std::to_string(shownMotions(r)) + " of " +
         std::to_string(r.motions.size()) +
         "; the suite mean and the checks cover all of them, and spectra.csv " +
         "and motions.csv hold every motion.</p>\n";
  s += checksSection(r);
  s += "<h2 id=\"spectra-heading\">Spectra</h2>\n" + spectraPlot(r);
  if (r.spectra.target.empty())
    s += "<p class=\"note\">No target points in the deck: no ratio to the target.</p>\n";
  else
    s += ratioPlot(r);
  s += "<h2 id=\"measures\">Record measures</h2>\n" + motionsTable(r);
  s += historiesSection(r);
  return s + "</body>\n</html>\n";
}

}  // namespace gmtool
