#include "gmtool/page_plot_parts.h"

#include <algorithm>

namespace gmtool::page {
namespace {

// Points a light-grey layer of motions may hold in all, whatever the suite's
// size: 1 000 motions stay one path of about 100 points each, quick to open.
constexpr double kLayerPoints = 40000.0;

}  // namespace

std::string motionAttribute(size_t m) { return "data-motion=\"" + std::to_string(m + 1) + "\""; }
std::string motionName(size_t m) { return "motion " + std::to_string(m + 1); }

svg::Plot plotFrame(std::string id, std::string title, double height) {
  svg::Plot p;
  p.id = std::move(id);
  p.cssClass = "plot";
  p.title = std::move(title);
  p.width = kPlotWidth;
  p.height = height;
  return p;
}

svg::Span bandSpan(const reportdata::ReportData& r) {
  return {r.band.lo, r.band.hi, "band", "checked band " + reportdata::bandText(r.band), kBandColour};
}

svg::Span frequencyBandSpan(const reportdata::ReportData& r) {
  return {1.0 / r.band.hi, 1.0 / r.band.lo, "band", "checked band " + reportdata::bandText(r.band),
          kBandColour};
}

std::optional<svg::Span> pulseWindowSpan(const reportdata::ReportData& r) {
  const reportdata::AcceptanceRules& rules = r.options.rules;
  if (!rules.pulseWindow) return std::nullopt;
  return svg::Span{rules.pulseWindow->lo, rules.pulseWindow->hi, "pulse-window",
                   "pulse's window " + reportdata::bandText({rules.pulseWindow->lo, rules.pulseWindow->hi}) +
                       (rules.judgePulseWindow ? " (judged)" : " (not judged)"),
                   kPulseWindowColour};
}

double layerColumnPx(double width, size_t curves) {
  return std::max(1.0, 2.0 * width * static_cast<double>(curves) / kLayerPoints);
}

void addMotions(svg::Plot& p, const MotionLook& look, std::span<const double> x,
                const std::vector<std::span<const double>>& ys, int jobs, double width) {
  if (look.layered) {
    svg::Layer layer{
        "layer motions", "motions 1-" + std::to_string(ys.size()), kLayerColour, 1.0, 1.0, {x}, ys};
    // The pixels the motions cover, not the motions' curves: a few strokes a
    // column whatever the suite's size, quick to open for 1 000 motions.
    layer.coverage = true;
    layer.jobs = jobs;
    p.layers.push_back(std::move(layer));
  }
  for (size_t i = 0; i < look.coloured.size(); ++i) {
    const size_t m = look.coloured[i];
    p.series.push_back({"series motion", motionAttribute(m), motionName(m) + (look.layered ? " (worst)" : ""),
                        look.colours[i], width, false, std::vector<double>(x.begin(), x.end()),
                        std::vector<double>(ys[m].begin(), ys[m].end())});
  }
}

std::vector<std::span<const double>> spans(const std::vector<std::vector<double>>& rows) {
  return {rows.begin(), rows.end()};
}

std::vector<double> timesOf(const reportdata::ReportData& r, size_t samples) {
  std::vector<double> time(samples);
  for (size_t i = 0; i < samples; ++i) time[i] = static_cast<double>(i) * r.deck.dt;
  return time;
}

svg::Plot historyFrame(std::string id, std::string title, const svg::Axis& y,
                       const std::vector<double>& time) {
  svg::Plot p;
  p.id = std::move(id);
  p.cssClass = "history";
  p.title = std::move(title);
  p.width = 440.0;
  p.height = 190.0;
  p.x = svg::dataAxis(svg::Scale::linear, "time (s)", {time});
  p.y = y;
  p.rules = {{true, 0.0, "zero", "", "#999999", false}};
  return p;
}

svg::Series targetSeries(std::vector<double> x, std::vector<double> y, std::string label) {
  return {"series target", "", std::move(label), kTargetColour, 1.8, false, std::move(x), std::move(y)};
}

std::string renderSpectraPlot(svg::Plot& p, std::vector<std::span<const double>> ys,
                              const std::vector<double>& periods, const std::vector<double>& target) {
  if (!target.empty()) {
    ys.push_back(target);
    p.series.push_back(targetSeries(periods, target));
  }
  p.x = svg::dataAxis(svg::Scale::log, "period (s)", {periods});
  p.y = svg::fitAxis(svg::Scale::log, "PSA (g)", ys);
  return svg::render(p);
}

}  // namespace gmtool::page
