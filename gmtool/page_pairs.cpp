// The pairs' section of the report page: RotD100 of every pair, and each
// shown pair's components beside its RotD50 and RotD100 (Boore 2010).
#include <algorithm>
#include <optional>
#include <utility>

#include "gmtool/number_text.h"
#include "gmtool/page_plot_parts.h"
#include "gmtool/page_sections.h"

namespace gmtool::page {
namespace {

using reportdata::PairReport;
using reportdata::ReportData;

std::string pairName(size_t k) { return "pair " + std::to_string(k + 1); }

// With asce7-22 asked, the floor its rule holds the pairs' mean RotD100 to
// (16.2.3.2, or 16.2.3.3 for matched records) over its period range.
std::optional<svg::Series> asce7Floor(const ReportData& r) {
  const std::vector<std::string>& codes = r.options.codes.codes;
  if (r.spectra.target.empty() || std::find(codes.begin(), codes.end(), "asce7-22") == codes.end())
    return std::nullopt;
  const reportdata::Asce7Rules& rules = r.options.codes.asce7;
  const bool given = rules.periodLow > 0.0 || rules.periodHigh > 0.0;
  const double lo = given ? rules.periodLow : r.band.lo, hi = given ? rules.periodHigh : r.band.hi;
  const double floor = rules.matched ? rules.matchedFloor : rules.scaledFloor;
  svg::Series s{"limit mean-min",
                "",
                "ASCE 7-22 mean floor " + significant(floor) + " x target",
                kMeanLimitColour,
                1.4,
                true,
                {},
                {}};
  for (size_t i = 0; i < r.spectra.periods.size(); ++i) {
    if (r.spectra.periods[i] < lo || r.spectra.periods[i] > hi) continue;
    s.x.push_back(r.spectra.periods[i]);
    s.y.push_back(r.spectra.target[i] * floor);
  }
  return s;
}

std::string rotdPlot(const ReportData& r, const MotionLook& look, const std::vector<double>& meanRotd100) {
  const std::vector<double>& periods = r.spectra.periods;
  svg::Plot p = plotFrame(
      "rotd", "RotD100 of every pair, " + significant(r.deck.damping * 100.0) + " % damping", 420.0);
  p.spans.push_back(bandSpan(r));
  std::vector<std::vector<double>> rotd100;
  for (const PairReport& pair : r.pairs) rotd100.push_back(pair.rotd100);
  std::vector<std::span<const double>> ys = spans(rotd100);
  if (look.layered)
    p.layers.push_back({"layer pairs",
                        "pairs 1-" + std::to_string(r.pairs.size()),
                        kLayerColour,
                        1.0,
                        layerColumnPx(p.width, rotd100.size()),
                        {periods},
                        spans(rotd100)});
  for (size_t i = 0; i < look.coloured.size(); ++i) {
    const size_t k = look.coloured[i];
    p.series.push_back({"series pair", "data-pair=\"" + std::to_string(k + 1) + "\"",
                        pairName(k) + (look.layered ? " (worst)" : ""), look.colours[i], 1.2, false, periods,
                        rotd100[k]});
  }
  if (const std::optional<svg::Series> floor = asce7Floor(r)) {
    p.series.push_back(*floor);
    ys.push_back(p.series.back().y);
  }
  ys.push_back(meanRotd100);
  p.series.push_back({"series mean", "", "mean RotD100", kMeanColour, 3.0, false, periods, meanRotd100});
  return renderSpectraPlot(p, std::move(ys), periods, r.spectra.target);
}

std::string pairPlot(const ReportData& r, size_t k) {
  const PairReport& pair = r.pairs[k];
  const std::vector<double>& periods = r.spectra.periods;
  svg::Plot p = plotFrame("pair-" + std::to_string(k + 1),
                          "Pair " + std::to_string(k + 1) + ": components, RotD50 and RotD100", 380.0);
  p.spans.push_back(bandSpan(r));
  const auto component = [&](size_t m, const char* role, size_t colour) {
    p.series.push_back({std::string("series component ") + role, motionAttribute(m),
                        std::string(role) + " (" + motionName(m) + ")", kMotionPalette[colour], 1.0, false,
                        periods, r.spectra.motions[m]});
  };
  component(pair.group.h1, "H1", 0);
  component(pair.group.h2, "H2", 1);
  if (pair.group.v) component(*pair.group.v, "V", 2);
  p.series.push_back({"series rotd50", "", "RotD50", kMotionPalette[3], 2.0, false, periods, pair.rotd50});
  p.series.push_back({"series rotd100", "", "RotD100", kMotionPalette[4], 2.4, false, periods, pair.rotd100});
  std::vector<std::span<const double>> ys;
  for (const svg::Series& s : p.series) ys.push_back(s.y);
  return renderSpectraPlot(p, std::move(ys), periods, r.spectra.target);
}

}  // namespace

std::string pairsSection(const ReportData& r) {
  if (r.pairs.empty()) return {};
  std::vector<std::vector<double>> rotd100;
  for (const PairReport& pair : r.pairs) rotd100.push_back(pair.rotd100);
  const std::vector<double> mean = reportdata::meanSpectrum(rotd100, r.spectra.periods.size());
  // The pairs ordered from the worst match of their RotD100, to the target
  // or without one to the pairs' mean, as motions are for the palette.
  const MotionLook look =
      curveLook(r.pairs.size(), worstCurves(r, rotd100, r.spectra.target.empty() ? mean : r.spectra.target));
  std::string s = "<h2 id=\"pairs\">Pairs of components</h2>\n";
  s += rotdPlot(r, look, mean);
  if (look.layered)
    s += "<p class=\"note\">The " + std::to_string(look.coloured.size()) +
         " pairs whose RotD100 lies furthest from the " +
         (r.spectra.target.empty() ? "pairs' mean" : "target") + " in detail.</p>\n";
  for (size_t k : look.coloured) s += pairPlot(r, k);
  return s;
}

}  // namespace gmtool::page
