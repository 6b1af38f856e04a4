// The densities' section of the report page.
#include <algorithm>

#include "gmtool/number_text.h"
#include "gmtool/page_plot_parts.h"
#include "gmtool/page_sections.h"

namespace gmtool::page {

std::string psdSection(const reportdata::ReportData& r, const MotionLook& look) {
  if (!r.psd) return {};
  const reportdata::SuitePsd& d = *r.psd;
  // The band and the floor of the density rule (SRP 3.7.1 Appendix A), as the checks read them.
  const reportdata::NuclearRules& rules = r.options.codes.srp;
  svg::Plot p =
      plotFrame("psd", "Power spectral density of the 5-75 % Arias part, averaged over +-20 %", 400.0);
  p.spans.push_back({rules.psdLow, rules.psdHigh, "band",
                     "checked " + significant(rules.psdLow) + "-" + significant(rules.psdHigh) + " Hz",
                     kBandColour});
  std::vector<std::span<const double>> ys = spans(d.motions);
  addMotions(p, look, d.frequencies, spans(d.motions), r.options.jobs);
  if (!d.target.empty()) {
    svg::Series floor{"limit psd-floor",
                      "",
                      significant(rules.psdFloor) + " x target",
                      kMeanLimitColour,
                      1.4,
                      true,
                      {},
                      {}};
    for (size_t i = 0; i < d.frequencies.size(); ++i) {
      if (d.frequencies[i] < rules.psdLow || d.frequencies[i] > rules.psdHigh) continue;
      floor.x.push_back(d.frequencies[i]);
      floor.y.push_back(d.target[i] * rules.psdFloor);
    }
    p.series.push_back(std::move(floor));
    ys.push_back(d.target);
    p.series.push_back(targetSeries(d.frequencies, d.target, "target density"));
  }
  p.x = svg::dataAxis(svg::Scale::log, "frequency (Hz)", {d.frequencies});
  p.y = svg::fitAxis(svg::Scale::log, "PSD (cm\xc2\xb2/s\xc2\xb3)", ys);
  // Six decades below the highest density are all an engineer reads.
  p.y.lo = std::max(p.y.lo, p.y.hi * 1e-6);
  std::string s = "<h2 id=\"density\">Power spectral density</h2>\n";
  if (d.target.empty()) s += "<p class=\"note\">No target density (--psd-target): the densities alone.</p>\n";
  return s + svg::render(p);
}

}  // namespace gmtool::page
