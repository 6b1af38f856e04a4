// The section of the report page for a refined run beside its seed
// (report --seed DIR): both spectra of each shown motion, and its seed and
// refined time histories overlaid on one scale per quantity.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "gmtool/html_text.h"
#include "gmtool/number_text.h"
#include "gmtool/page_plot_parts.h"
#include "gmtool/page_sections.h"

namespace gmtool::page {
namespace {

using reportdata::ReportData;
using reportdata::SeedMotion;

struct Quantity {
  const char* kind;
  const char* label;
  const std::vector<double> reportdata::MotionReport::*refined;
  const std::vector<double> SeedMotion::*seed;
};

constexpr std::array<Quantity, 3> kQuantities = {
    Quantity{"acc", "acceleration (cm/s\xc2\xb2)", &reportdata::MotionReport::acceleration,
             &SeedMotion::acceleration},
    Quantity{"vel", "velocity (cm/s)", &reportdata::MotionReport::velocity, &SeedMotion::velocity},
    Quantity{"disp", "displacement (cm)", &reportdata::MotionReport::displacement,
             &SeedMotion::displacement}};

std::string spectraPlot(const ReportData& r, const MotionLook& look) {
  const std::vector<double>& periods = r.spectra.periods;
  svg::Plot p = plotFrame(
      "seed-spectra",
      "Seed (dashed) and refined spectra, " + significant(r.deck.damping * 100.0) + " % damping", 420.0);
  p.spans.push_back(bandSpan(r));
  std::vector<std::span<const double>> ys = spans(r.spectra.motions);
  addMotions(p, look, periods, spans(r.spectra.motions), r.options.jobs, 1.4);
  for (size_t i = 0; i < look.coloured.size(); ++i) {
    const size_t m = look.coloured[i];
    ys.push_back(r.seed->motions[m].psa);
    p.series.push_back({"series seed", motionAttribute(m), motionName(m) + " seed", look.colours[i], 1.0,
                        true, periods, r.seed->motions[m].psa});
  }
  return renderSpectraPlot(p, std::move(ys), periods, r.spectra.target);
}

// One axis per quantity over the shown motions' seed and refined records.
svg::Axis commonAxis(const ReportData& r, const MotionLook& look, const Quantity& q) {
  double largest = 0.0;
  for (size_t m : look.coloured) {
    for (double v : r.motions[m].*q.refined) largest = std::max(largest, std::fabs(v));
    for (double v : r.seed->motions[m].*q.seed) largest = std::max(largest, std::fabs(v));
  }
  const std::vector<double> ends = {-largest, largest};
  return svg::fitAxis(svg::Scale::linear, q.label, {ends}, true);
}

std::string overlay(const ReportData& r, size_t m, const std::string& colour, const Quantity& q,
                    const svg::Axis& y) {
  const std::vector<double>& refined = r.motions[m].*q.refined;
  const std::vector<double> time = timesOf(r, refined.size());
  svg::Plot p = historyFrame("seed-" + std::to_string(m + 1) + "-" + q.kind,
                             "Motion " + std::to_string(m + 1) + ": " + q.label, y, time);
  p.series.push_back({std::string("series seed ") + q.kind, motionAttribute(m), "seed", kLimitColour, 1.0,
                      false, time, r.seed->motions[m].*q.seed});
  p.series.push_back({std::string("series refined ") + q.kind, motionAttribute(m), "refined", colour, 1.0,
                      false, time, refined});
  return svg::render(p);
}

}  // namespace

std::string seedSection(const ReportData& r, const MotionLook& look) {
  if (!r.seed) return {};
  std::string s = "<h2 id=\"seed\">Seed and refined</h2>\n";
  s += "<p class=\"note\">Seed: " + escapeHtml(r.seed->dir.string()) + ".";
  if (look.layered)
    s += " The " + std::to_string(look.coloured.size()) + " motions furthest from the target in detail.";
  s += "</p>\n" + spectraPlot(r, look);
  std::array<svg::Axis, kQuantities.size()> axes;
  for (size_t k = 0; k < kQuantities.size(); ++k) axes[k] = commonAxis(r, look, kQuantities[k]);
  for (size_t i = 0; i < look.coloured.size(); ++i) {
    const size_t m = look.coloured[i];
    s += "<section class=\"motion seed\" id=\"seed-motion-" + std::to_string(m + 1) + "\">\n";
    for (size_t k = 0; k < kQuantities.size(); ++k)
      s += overlay(r, m, look.colours[i], kQuantities[k], axes[k]);
    s += "</section>\n";
  }
  return s;
}

}  // namespace gmtool::page
