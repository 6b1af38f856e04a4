// The section of the report page for a deck that lists several dampings:
// groundsim matches damp(1) alone, so the target is drawn at that damping
// only and the others show how the records respond there.
#include "gmtool/number_text.h"
#include "gmtool/page_plot_parts.h"
#include "gmtool/page_sections.h"

namespace gmtool::page {
namespace {

using reportdata::ReportData;

std::string percent(double damping) { return significant(damping * 100.0) + " %"; }

std::string meansPlot(const ReportData& r) {
  const std::vector<double>& periods = r.spectra.periods;
  svg::Plot p = plotFrame("dampings", "Suite mean at every damping of the deck", 420.0);
  p.spans.push_back(bandSpan(r));
  std::vector<std::span<const double>> ys = {r.spectra.mean};
  p.series.push_back({"series mean", "data-damping=\"1\"", "mean, " + percent(r.deck.damping), kMeanColour,
                      3.0, false, periods, r.spectra.mean});
  for (size_t k = 0; k < r.otherDampings.size(); ++k) {
    const reportdata::DampedSpectra& d = r.otherDampings[k];
    ys.push_back(d.mean);
    p.series.push_back({"series damping-mean", "data-damping=\"" + std::to_string(k + 2) + "\"",
                        "mean, " + percent(d.damping), kMotionPalette[k % kMotionPalette.size()], 2.0, false,
                        periods, d.mean});
  }
  if (!r.spectra.target.empty()) {
    ys.push_back(r.spectra.target);
    p.series.push_back(targetSeries(periods, r.spectra.target, "target, " + percent(r.deck.damping)));
  }
  p.x = svg::dataAxis(svg::Scale::log, "period (s)", {periods});
  p.y = svg::fitAxis(svg::Scale::log, "PSA (g)", ys);
  return svg::render(p);
}

std::string dampingPlot(const ReportData& r, const MotionLook& look, size_t k) {
  const reportdata::DampedSpectra& d = r.otherDampings[k];
  const std::vector<double>& periods = r.spectra.periods;
  svg::Plot p = plotFrame("spectra-damping-" + std::to_string(k + 2),
                          "Pseudo-acceleration spectra, " + percent(d.damping) + " damping", 400.0);
  p.spans.push_back(bandSpan(r));
  std::vector<std::span<const double>> ys = spans(d.motions);
  addMotions(p, look, periods, spans(d.motions), r.options.jobs);
  p.series.push_back({"series mean", "", "suite mean", kMeanColour, 3.0, false, periods, d.mean});
  p.x = svg::dataAxis(svg::Scale::log, "period (s)", {periods});
  p.y = svg::fitAxis(svg::Scale::log, "PSA (g)", ys);
  return svg::render(p);
}

}  // namespace

std::string dampingsSection(const ReportData& r, const MotionLook& look) {
  if (r.otherDampings.empty()) return {};
  std::string s = "<h2 id=\"damping-spectra\">Spectra at every damping</h2>\n";
  s += "<p class=\"note\">The records are matched at " + percent(r.deck.damping) +
       " damping, the deck's first; the target applies there.</p>\n";
  s += meansPlot(r);
  for (size_t k = 0; k < r.otherDampings.size(); ++k) s += dampingPlot(r, look, k);
  return s;
}

}  // namespace gmtool::page
