// The near-fault section of the report page, for a folder gmtool pulse-like
// wrote: each record's velocity beside the pulse alone, the spectra of the
// background (record less pulse), the pulse and the result, and Baker's
// (2007) indicator of each record.
#include <algorithm>
#include <cmath>
#include <utility>

#include "gmtool/html_text.h"
#include "gmtool/number_text.h"
#include "gmtool/page_columns.h"
#include "gmtool/page_plot_parts.h"
#include "gmtool/page_sections.h"

namespace gmtool::page {
namespace {

using reportdata::ReportData;

// Rows of the indicator table the page lists; pulse-like.csv holds them all.
constexpr size_t kTableRows = 50;
constexpr int kDigits = 4;

svg::Axis velocityAxis(const ReportData& r) {
  double largest = 0.0;
  for (const reportdata::MotionReport& m : r.motions)
    for (double v : m.velocity) largest = std::max(largest, std::fabs(v));
  for (double v : r.pulse->velocity) largest = std::max(largest, std::fabs(v));
  const std::vector<double> ends = {-largest, largest};
  return svg::fitAxis(svg::Scale::linear, "velocity (cm/s)", {ends}, true);
}

svg::Plot velocityFrame(const ReportData& r, const char* id, std::string title, double width) {
  svg::Plot p = plotFrame(id, std::move(title), 320.0);
  p.width = width;
  const std::vector<double> time = timesOf(r, r.pulse->velocity.size());
  p.x = svg::dataAxis(svg::Scale::linear, "time (s)", {time});
  p.y = velocityAxis(r);
  p.rules = {{true, 0.0, "zero", "", "#999999", false}};
  return p;
}

std::string velocityPlots(const ReportData& r, const MotionLook& look) {
  const std::vector<double> time = timesOf(r, r.pulse->velocity.size());
  svg::Plot records =
      velocityFrame(r, "pulse-records", "Velocity of the pulse-like records", 2.0 * kPlotWidth / 3.0);
  std::vector<std::span<const double>> velocities;
  for (const reportdata::MotionReport& m : r.motions) velocities.emplace_back(m.velocity);
  addMotions(records, look, time, velocities, r.options.jobs);
  svg::Plot pulse = velocityFrame(r, "pulse-alone", "The pulse alone", kPlotWidth / 3.0);
  pulse.series.push_back({"series pulse", "", "pulse", kPulseColour, 1.8, false, time, r.pulse->velocity});
  return "<div class=\"beside\" style=\"display: grid; grid-template-columns: 2fr 1fr; gap: 0 1em\">\n" +
         svg::render(records) + svg::render(pulse) + "</div>\n";
}

std::string spectraPlot(const ReportData& r, const MotionLook& look) {
  const std::vector<double>& periods = r.spectra.periods;
  const reportdata::PulseFolder& f = *r.pulse;
  svg::Plot p = plotFrame(
      "pulse-spectra",
      "Spectra of background, pulse and result, " + significant(r.deck.damping * 100.0) + " % damping",
      420.0);
  p.spans.push_back(bandSpan(r));
  std::vector<std::span<const double>> ys = spans(r.spectra.motions);
  for (const std::vector<double>& b : f.backgrounds) ys.push_back(b);
  ys.push_back(f.psa);
  addMotions(p, look, periods, spans(r.spectra.motions), r.options.jobs);
  for (size_t i = 0; i < look.coloured.size(); ++i) {
    const size_t m = look.coloured[i];
    p.series.push_back({"series background", motionAttribute(m), motionName(m) + " background",
                        look.colours[i], 1.0, true, periods, f.backgrounds[m]});
  }
  p.series.push_back({"series pulse", "", "pulse", kPulseColour, 2.4, false, periods, f.psa});
  return renderSpectraPlot(p, std::move(ys), periods, r.spectra.target);
}

std::string cell(const std::string& text, const char* cssClass = nullptr) {
  return std::string("<td") + (cssClass ? std::string(" class=\"") + cssClass + "\"" : "") + ">" + text +
         "</td>";
}

std::string indicatorTable(const ReportData& r) {
  const std::vector<reportdata::PulseRow>& rows = r.pulse->rows;
  const size_t n = std::min(rows.size(), kTableRows);
  // One number format per column, as the measures table.
  std::vector<std::vector<std::string>> columns;
  for (double reportdata::PulseRow::*field :
       {&reportdata::PulseRow::pulsePgv, &reportdata::PulseRow::pulsePeriod, &reportdata::PulseRow::indicator,
        &reportdata::PulseRow::backgroundPgv, &reportdata::PulseRow::resultPgv}) {
    std::vector<double> v;
    for (size_t k = 0; k < n; ++k) v.push_back(rows[k].*field);
    columns.push_back(columnText(v, kDigits));
  }
  std::string s =
      "<table class=\"pulse-like\">\n<tr><th class=\"text\">record</th><th>pulse PGV (cm/s)</th>"
      "<th>pulse period (s)</th><th>indicator</th><th>background PGV (cm/s)</th>"
      "<th>result PGV (cm/s)</th><th class=\"text\">pulse-like</th></tr>\n";
  for (size_t k = 0; k < n; ++k) {
    const bool pulseLike = rows[k].indicator > reportdata::kPulseLikeIndicator;
    s += "<tr class=\"pulse-row\">" + cell(escapeHtml(rows[k].record), "text");
    for (const std::vector<std::string>& c : columns) s += cell(c[k]);
    s += cell(pulseLike ? "yes" : "no", pulseLike ? "text pass" : "text fail") + "</tr>\n";
  }
  s += "</table>\n";
  if (rows.size() > kTableRows)
    s += "<p class=\"note\">The table lists records 1&ndash;" + std::to_string(kTableRows) + " of " +
         std::to_string(rows.size()) + "; " + r.pulse->table + " holds every one.</p>\n";
  return s;
}

}  // namespace

std::string pulseSection(const ReportData& r, const MotionLook& look) {
  if (!r.pulse) return {};
  std::string s = "<h2 id=\"pulse\">Near-fault pulse</h2>\n";
  s += "<p class=\"note\">The pulse of pulse.csv on every record; the background is the record less the "
       "pulse. A record is pulse-like above an indicator of " +
       significant(reportdata::kPulseLikeIndicator) + " (Baker 2007).</p>\n";
  if (r.pulse->table != "pulse-like.csv")
    s += "<p class=\"note\">The records are refined: the table gives the pulse after refinement, from " +
         r.pulse->table + ", and the background PGV of each record less the pulse.</p>\n";
  return s + velocityPlots(r, look) + spectraPlot(r, look) + indicatorTable(r);
}

}  // namespace gmtool::page
