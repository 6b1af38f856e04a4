#include "gmtool/report_page.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/measures.h"
#include "gmtool/html_text.h"
#include "gmtool/number_text.h"
#include "gmtool/page_columns.h"
#include "gmtool/page_palette.h"
#include "gmtool/page_plot_parts.h"
#include "gmtool/page_sections.h"
#include "gmtool/ratio_axis.h"
#include "gmtool/report_summary.h"
#include "gmtool/svg_plot.h"
#include "reportdata/record_flags.h"

namespace gmtool {
namespace {

using reportdata::ReportData;
using namespace gmtool::page;

constexpr int kDigits = 4;

// Motions the page lists one by one (table rows, checks); a larger suite is
// summed up beyond them, and is whole in the CSV files and the JSON. Keeps
// the page readable and its size bounded.
constexpr size_t kPageMotions = 50;

size_t shownMotions(const ReportData& r) { return std::min(r.motions.size(), kPageMotions); }

constexpr const char* kStyle = R"(
body { font-family: sans-serif; color: #111; margin: 1.5em 2em; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0; font-size: 0.9em; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: right; font-variant-numeric: tabular-nums; }
th { background: #eee; }
td.text, th.text, table.checks th, table.flags th { text-align: left; }
.pass { color: #0a6b19; font-weight: bold; }
.fail { color: #b00020; font-weight: bold; }
.skipped { color: #666; font-weight: bold; }
.verdict { font-size: 1.1em; padding: 0.4em 0.6em; border: 2px solid; display: inline-block; }
svg { width: 100%; height: auto; display: block; margin: 0.6em 0; font-size: 12px; }
svg .grid { stroke: #ddd; stroke-width: 1; }
svg .frame { stroke: #444; stroke-width: 1; }
svg .plot-title { font-weight: bold; font-size: 13px; }
.motion { display: grid; grid-template-columns: repeat(3, 1fr); gap: 0 1em; }
.motion svg { margin: 0.2em 0; }
.note { color: #555; }
@page { margin: 12mm; }
@media print {
  body { margin: 0; }
  svg, table, .motion { break-inside: avoid; }
}
)";

std::string row(const std::vector<std::string>& cells, const char* tag = "td") {
  std::string s = "<tr>";
  for (const std::string& c : cells) s += std::string("<") + tag + ">" + c + "</" + tag + ">";
  return s + "</tr>\n";
}

std::string tableLine(const std::string& name, const std::string& value) {
  return "<tr><th class=\"text\">" + name + "</th><td class=\"text\">" + value + "</td></tr>\n";
}

std::string sourcesText(const ReportData& r) {
  std::string text;
  for (const std::string& source : r.sources) text += (text.empty() ? "" : ", ") + escapeHtml(source);
  return text;
}

std::string samplingText(const deckinspection::DeckSummary& d) {
  return std::to_string(d.motions) + " of " + std::to_string(d.samples) + " samples at " + significant(d.dt) +
         " s (" + significant(d.dt * (d.samples - 1)) + " s)";
}

// Recorded motions have no deck: what the records and the target give.
std::string recordsTable(const ReportData& r) {
  const deckinspection::DeckSummary& d = r.deck;
  std::string s = "<table class=\"deck\">\n";
  s += tableLine("records", sourcesText(r));
  s += tableLine("motions", samplingText(d));
  s += tableLine("damping", significant(d.damping * 100.0) + " % of critical");
  s += tableLine("target", std::to_string(d.targetPoints) + " periods of the table");
  s += tableLine("spectra computed at",
                 std::to_string(r.spectra.periods.size()) + " periods (100 per decade over the band)");
  s += tableLine("checked band", significant(r.band.lo) + "&ndash;" + significant(r.band.hi) + " s");
  return s + "</table>\n";
}

std::string deckTable(const ReportData& r) {
  if (r.recorded) return recordsTable(r);
  const deckinspection::DeckSummary& d = r.deck;
  const auto line = tableLine;
  std::string s = "<table class=\"deck\">\n";
  if (!r.sources.empty()) s += line("components from", sourcesText(r) + " (the deck: the first's)");
  s += line("motions", samplingText(d));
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

std::string verdict(const ReportData& r) {
  if (r.spectra.target.empty())
    return "<p class=\"note\">The deck has no target points: the checks against the target are "
           "skipped.</p>\n";
  return std::string("<p class=\"verdict ") + (r.passed ? "pass\">All checks pass" : "fail\">A check fails") +
         "</p>\n";
}

std::string checksTable(const ReportData& r) {
  std::string s = "<h2 id=\"checks\">Acceptance checks</h2>\n";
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
  return s;
}

// A code's figure with where in the spectrum or the density it is found.
std::string codeFigure(const reportdata::CodeCheck& c) {
  if (c.outcome == reportdata::Outcome::skipped) return "&ndash;";
  std::string figure = significant(c.value, kDigits);
  if (c.period) figure += " at " + significant(*c.period, kDigits) + " s";
  if (c.frequency) figure += " at " + significant(*c.frequency, kDigits) + " Hz";
  return figure;
}

// With --code the verdict follows the codes' rules, so the table lists those.
std::string codeChecksTable(const ReportData& r) {
  std::string s = "<h2 id=\"checks\">Acceptance checks</h2>\n";
  s += "<table class=\"checks code-checks\">\n" +
       row({"code", "clause", "subject", "rule", "figure", "limit", "outcome"}, "th");
  for (const reportdata::CodeCheck& c : r.codeChecks) {
    const std::string name = outcomeName(c.outcome);
    const bool skipped = c.outcome == reportdata::Outcome::skipped;
    s += "<tr class=\"code-check\"><td class=\"text\">" + escapeHtml(c.code) + "</td><td class=\"text\">" +
         escapeHtml(c.clause) + "</td><td class=\"text\">" + escapeHtml(c.subject) +
         "</td><td class=\"text\">" + escapeHtml(c.rule) + "</td><td>" + codeFigure(c) + "</td><td>" +
         (skipped ? std::string("&ndash;") : significant(c.limit, kDigits)) + "</td><td class=\"text " +
         name + "\">" + name + "</td></tr>\n";
  }
  return s + "</table>\n";
}

struct Flag {
  size_t motion;
  const char* name;
  std::string figure;
};

std::vector<Flag> flagsOf(const ReportData& r, size_t m) {
  const reportdata::MotionReport& mr = r.motions[m];
  const analysis::RecordMeasures& x = mr.measures;
  std::vector<Flag> flags;
  if (mr.lonePeak)
    flags.push_back(
        {m, "lone peak", "peak " + significant(x.pga, kDigits) + " cm/s&sup2;, over twice both neighbours"});
  if (mr.endVelocity)
    flags.push_back({m, "end velocity",
                     significant(x.vEnd, kDigits) + " cm/s, above " +
                         significant(reportdata::kEndVelocityFraction * 100.0) + " % of PGV " +
                         significant(x.pgv, kDigits) + " cm/s"});
  if (mr.displacementDrift)
    flags.push_back({m, "displacement drift",
                     "end " + significant(x.dEnd, kDigits) + " cm, PGD " + significant(x.pgd, kDigits) +
                         " cm (limits " + significant(reportdata::kDriftEndCm) + " cm at the end, " +
                         significant(reportdata::kDriftPeakCm) + " cm peak)"});
  return flags;
}

std::string flagsTable(const ReportData& r) {
  std::string s = "<h2 id=\"flags\">Flags</h2>\n";
  std::vector<Flag> flags;
  for (size_t m = 0; m < shownMotions(r); ++m)
    for (Flag& f : flagsOf(r, m)) flags.push_back(std::move(f));
  size_t hidden = 0;
  for (size_t m = shownMotions(r); m < r.motions.size(); ++m) hidden += !flagsOf(r, m).empty();
  if (flags.empty() && hidden == 0) return s + "<p class=\"flags-none\">No motion is flagged.</p>\n";
  s += "<table class=\"flags\">\n" + row({"motion", "flag", "figure"}, "th");
  for (const Flag& f : flags)
    s += "<tr class=\"flag\"><td>" + std::to_string(f.motion + 1) + "</td><td class=\"text\">" + f.name +
         "</td><td class=\"text\">" + f.figure + "</td></tr>\n";
  s += "</table>\n";
  if (hidden > 0)
    s += "<p class=\"note\">" + std::to_string(hidden) + " of motions " +
         std::to_string(shownMotions(r) + 1) + "&ndash;" + std::to_string(r.motions.size()) +
         " flagged (see --json).</p>\n";
  return s;
}

// A curve of the target's shape over the checked band only, where its rule applies.
svg::Series bandCurve(const ReportData& r, const char* cssClass, std::string label, const char* colour,
                      double factor) {
  svg::Series s{cssClass, "", std::move(label), colour, 1.4, true, {}, {}};
  for (size_t i = 0; i < r.spectra.periods.size(); ++i) {
    if (!reportdata::inBand(r.band, r.spectra.periods[i])) continue;
    s.x.push_back(r.spectra.periods[i]);
    s.y.push_back(r.spectra.target[i] * factor);
  }
  return s;
}

std::string spectraPlot(const ReportData& r, const MotionLook& look) {
  const reportdata::SuiteSpectra& s = r.spectra;
  svg::Plot p = plotFrame(
      "spectra", "Pseudo-acceleration spectra, " + significant(r.deck.damping * 100.0) + " % damping", 440.0);
  std::vector<std::span<const double>> ys = spans(s.motions);
  ys.push_back(s.mean);
  p.spans.push_back(bandSpan(r));
  addMotions(p, look, s.periods, spans(s.motions), r.options.jobs);
  if (!s.target.empty()) {
    const reportdata::AcceptanceRules& rules = r.options.rules;
    p.series.push_back(bandCurve(r, "limit tolerance",
                                 "motion tolerance " + significant(rules.lowPercent) + " % / +" +
                                     significant(rules.highPercent) + " %",
                                 kLimitColour, 1.0 + rules.lowPercent / 100.0));
    p.series.push_back(bandCurve(r, "limit tolerance", "", kLimitColour, 1.0 + rules.highPercent / 100.0));
    p.series.push_back(bandCurve(r, "limit mean-min",
                                 "mean limit " + significant(rules.meanMin) + " x target", kMeanLimitColour,
                                 rules.meanMin));
    for (size_t k = p.series.size() - 3; k < p.series.size(); ++k) ys.push_back(p.series[k].y);
    ys.push_back(s.target);
  }
  p.x = svg::dataAxis(svg::Scale::log, "period (s)", {s.periods});
  p.y = svg::fitAxis(svg::Scale::log, "PSA (g)", ys);
  p.series.push_back({"series mean", "", "suite mean", kMeanColour, 3.0, false, s.periods, s.mean});
  if (!s.target.empty()) p.series.push_back(targetSeries(s.periods, s.target));
  return svg::render(p);
}

std::string ratioPlot(const ReportData& r, const MotionLook& look) {
  const reportdata::AcceptanceRules& rules = r.options.rules;
  const double low = 1.0 + rules.lowPercent / 100.0, high = 1.0 + rules.highPercent / 100.0;
  svg::Plot p = plotFrame("ratios", "Achieved / target", 380.0);
  const std::vector<double> limits = {low, high, rules.meanMin, 1.0};
  std::vector<double> all = r.meanRatios;
  for (const reportdata::MotionReport& m : r.motions) all.insert(all.end(), m.ratios.begin(), m.ratios.end());
  p.x = svg::dataAxis(svg::Scale::log, "period (s)", {r.spectra.periods});
  p.y = ratioAxis(limits, all);
  p.spans.push_back(bandSpan(r));
  p.rules = {{true, low, "limit tolerance", "motion tolerance", kLimitColour, true},
             {true, high, "limit tolerance", "", kLimitColour, true},
             {true, rules.meanMin, "limit mean-min", "mean limit", kMeanLimitColour, true}};
  std::vector<std::span<const double>> ratios;
  for (const reportdata::MotionReport& m : r.motions) ratios.push_back(m.ratios);
  addMotions(p, look, r.spectra.periods, ratios, r.options.jobs);
  p.series.push_back(
      {"series mean", "", "suite mean", kMeanColour, 3.0, false, r.spectra.periods, r.meanRatios});
  p.series.push_back({"series target",
                      "",
                      "target",
                      kTargetColour,
                      1.8,
                      false,
                      {r.spectra.periods.front(), r.spectra.periods.back()},
                      {1.0, 1.0}});
  return svg::render(p);
}

std::string husidPlot(const ReportData& r, const MotionLook& look) {
  svg::Plot p = plotFrame("husid", "Husid plot: Arias intensity built up, normalised", 340.0);
  std::vector<std::span<const double>> curves;
  for (const reportdata::MotionReport& m : r.motions) curves.emplace_back(m.husid);
  const std::vector<double> time = timesOf(r, curves.empty() ? 0 : curves.front().size());
  p.x = svg::dataAxis(svg::Scale::linear, "time (s)", {time});
  p.y = {svg::Scale::linear, "fraction of Arias intensity", 0.0, 1.0};
  p.rules = {{true, 0.05, "mark husid-5", "5, 75 and 95 %", kLimitColour, true},
             {true, 0.75, "mark husid-75", "", kLimitColour, true},
             {true, 0.95, "mark husid-95", "", kLimitColour, true}};
  addMotions(p, look, time, curves, r.options.jobs, 1.4);
  return svg::render(p);
}

std::string fourierPlot(const ReportData& r, const MotionLook& look) {
  svg::Plot p = plotFrame("fourier", "Fourier amplitude spectra", 380.0);
  std::vector<std::span<const double>> amplitudes;
  double df = 0.0;
  for (const reportdata::MotionReport& m : r.motions) {
    df = m.fourier.df;
    amplitudes.emplace_back(m.fourier.amplitude);
  }
  std::vector<double> frequency(amplitudes.empty() ? 0 : amplitudes.front().size());
  for (size_t k = 0; k < frequency.size(); ++k) frequency[k] = static_cast<double>(k) * df;
  p.x = svg::dataAxis(svg::Scale::log, "frequency (Hz)", {frequency});
  p.y = svg::fitAxis(svg::Scale::log, "amplitude (cm/s)", amplitudes);
  // Five decades below the largest amplitude are all an engineer reads.
  p.y.lo = std::max(p.y.lo, p.y.hi * 1e-5);
  p.spans.push_back(frequencyBandSpan(r));
  addMotions(p, look, frequency, amplitudes, r.options.jobs);
  return svg::render(p);
}

std::string motionsTable(const ReportData& r) {
  std::string s = "<h2 id=\"measures\">Record measures</h2>\n<table class=\"motions\">\n";
  s += row({"motion", "PGA (g)", "PGV (cm/s)", "PGD (cm)", "Arias (m/s)", "D5&ndash;95 (s)", "v end (cm/s)",
            "d end (cm)", "ratio min", "ratio max", "rms ln ratio"},
           "th");
  const size_t n = shownMotions(r);
  std::vector<std::vector<std::string>> columns;
  const auto column = [&](auto value, int digits) {
    std::vector<double> v;
    for (size_t m = 0; m < n; ++m) v.push_back(value(r.motions[m]));
    columns.push_back(columnText(v, digits));
  };
  using M = const reportdata::MotionReport&;
  column([](M m) { return m.pgaG; }, kDigits);
  column([](M m) { return m.measures.pgv; }, kDigits);
  column([](M m) { return m.measures.pgd; }, kDigits);
  column([](M m) { return m.measures.arias; }, kDigits);
  column([](M m) { return m.measures.d5_95; }, kDigits);
  column([](M m) { return m.measures.vEnd; }, kDigits);
  column([](M m) { return m.measures.dEnd; }, kDigits);
  for (size_t m = 0; m < n; ++m) {
    std::vector<std::string> cells = {std::to_string(m + 1)};
    for (const std::vector<std::string>& c : columns) cells.push_back(c[m]);
    const std::optional<reportdata::RatioStats>& ratio = r.motions[m].ratio;
    for (double reportdata::RatioStats::*field :
         {&reportdata::RatioStats::min, &reportdata::RatioStats::max, &reportdata::RatioStats::rmsLn})
      cells.push_back(ratio ? fixedPoint((*ratio).*field, 3) : "&ndash;");
    s += row(cells);
  }
  return s + "</table>\n";
}

struct Quantity {
  const char* kind;
  const char* label;
  const std::vector<double> reportdata::MotionReport::*values;
};

constexpr std::array<Quantity, 3> kQuantities = {
    Quantity{"acc", "acceleration (cm/s\xc2\xb2)", &reportdata::MotionReport::acceleration},
    Quantity{"vel", "velocity (cm/s)", &reportdata::MotionReport::velocity},
    Quantity{"disp", "displacement (cm)", &reportdata::MotionReport::displacement}};

// One axis per quantity for every motion, so panels compare by eye.
svg::Axis commonAxis(const ReportData& r, const Quantity& q) {
  double largest = 0.0;
  for (const reportdata::MotionReport& m : r.motions)
    for (double v : m.*q.values) largest = std::max(largest, std::fabs(v));
  const std::vector<double> ends = {-largest, largest};
  return svg::fitAxis(svg::Scale::linear, q.label, {ends}, true);
}

std::string historyPlot(const ReportData& r, size_t m, const std::string& colour, const Quantity& q,
                        const svg::Axis& y) {
  const std::vector<double>& values = r.motions[m].*q.values;
  const std::vector<double> time = timesOf(r, values.size());
  svg::Plot p = historyFrame("history-" + std::to_string(m + 1) + "-" + q.kind,
                             "Motion " + std::to_string(m + 1) + ": " + q.label, y, time);
  p.series.push_back(
      {std::string("series history ") + q.kind, motionAttribute(m), "", colour, 1.0, false, time, values});
  return svg::render(p);
}

// Every motion's range at each instant, as one shaded area.
std::string envelopePlot(const ReportData& r, const Quantity& q, const svg::Axis& y) {
  const size_t samples = (r.motions.front().*q.values).size();
  const std::vector<double> time = timesOf(r, samples);
  svg::Plot p = historyFrame(std::string("history-all-") + q.kind,
                             "All " + std::to_string(r.motions.size()) + " motions: " + q.label, y, time);
  svg::Area a{"envelope",
              "",
              kEnvelopeColour,
              time,
              std::vector<double>(samples, 0.0),
              std::vector<double>(samples, 0.0)};
  for (const reportdata::MotionReport& m : r.motions)
    for (size_t i = 0; i < samples; ++i) {
      a.low[i] = std::min(a.low[i], (m.*q.values)[i]);
      a.high[i] = std::max(a.high[i], (m.*q.values)[i]);
    }
  p.areas.push_back(std::move(a));
  return svg::render(p);
}

std::string historiesSection(const ReportData& r, const MotionLook& look) {
  std::string s = "<h2 id=\"histories\">Time histories</h2>\n";
  s += "<p class=\"note\">One scale per quantity across all motions.</p>\n";
  std::array<svg::Axis, kQuantities.size()> axes;
  for (size_t k = 0; k < kQuantities.size(); ++k) axes[k] = commonAxis(r, kQuantities[k]);
  if (look.layered) {
    s += "<section class=\"motion\" id=\"motion-all\">\n";
    for (size_t k = 0; k < kQuantities.size(); ++k) s += envelopePlot(r, kQuantities[k], axes[k]);
    s += "</section>\n";
  }
  for (size_t i = 0; i < look.coloured.size(); ++i) {
    const size_t m = look.coloured[i];
    s += "<section class=\"motion\" id=\"motion-" + std::to_string(m + 1) + "\">\n";
    for (size_t k = 0; k < kQuantities.size(); ++k)
      s += historyPlot(r, m, look.colours[i], kQuantities[k], axes[k]);
    s += "</section>\n";
  }
  return s;
}

}  // namespace

std::string reportPage(const ReportData& r) {
  const std::string title = r.deck.title.empty() ? std::string("Untitled deck") : r.deck.title;
  const MotionLook look = motionLook(r);
  std::string s = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  s += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  s += "<title>Report: " + escapeHtml(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  s += "<h1>" + escapeHtml(title) + "</h1>\n" + deckTable(r);
  if (look.layered)
    s += "<p class=\"note\">The plots draw all " + std::to_string(r.motions.size()) +
         " motions in light grey and the " + std::to_string(look.coloured.size()) + " furthest from the " +
         (r.spectra.target.empty() ? "suite mean" : "target") + " in colour.</p>\n";
  if (r.motions.size() > shownMotions(r))
    s += "<p class=\"note\">The tables list motions 1&ndash;" + std::to_string(shownMotions(r)) + " of " +
         std::to_string(r.motions.size()) +
         "; the suite mean and the checks cover all of them, and spectra.csv " +
         "and motions.csv hold every motion.</p>\n";
  s += verdict(r);
  s += "<h2 id=\"spectra-heading\">Spectra</h2>\n" + spectraPlot(r, look);
  if (r.spectra.target.empty())
    s += "<p class=\"note\">No target points in the deck: no ratio to the target.</p>\n";
  else
    s += ratioPlot(r, look);
  s += "<h2 id=\"energy\">Arias intensity and Fourier amplitude</h2>\n" + husidPlot(r, look) +
       fourierPlot(r, look);
  s += psdSection(r, look) + pairsSection(r) + dampingsSection(r, look) + pulseSection(r, look);
  s += historiesSection(r, look) + seedSection(r, look);
  s +=
      (r.options.codes.codes.empty() ? checksTable(r) : codeChecksTable(r)) + flagsTable(r) + motionsTable(r);
  return s + "</body>\n</html>\n";
}

}  // namespace gmtool
