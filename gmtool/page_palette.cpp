#include "gmtool/page_palette.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gmtool::page {

std::vector<size_t> worstCurves(const reportdata::ReportData& r,
                                const std::vector<std::vector<double>>& curves,
                                const std::vector<double>& reference) {
  const std::vector<double>& periods = r.spectra.periods;
  std::vector<double> worst(curves.size(), 0.0);
  for (size_t m = 0; m < curves.size(); ++m)
    for (size_t i = 0; i < periods.size(); ++i)
      if (reportdata::inBand(r.band, periods[i]) && reference[i] > 0.0 && curves[m][i] > 0.0)
        worst[m] = std::max(worst[m], std::fabs(std::log(curves[m][i] / reference[i])));
  std::vector<size_t> order(worst.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return worst[a] > worst[b]; });
  return order;
}

std::vector<size_t> worstMotions(const reportdata::ReportData& r) {
  const reportdata::SuiteSpectra& s = r.spectra;
  return worstCurves(r, s.motions, s.target.empty() ? s.mean : s.target);
}

MotionLook curveLook(size_t count, const std::vector<size_t>& worstFirst) {
  MotionLook look;
  if (count <= kColouredMotions) {
    for (size_t m = 0; m < count; ++m) look.coloured.push_back(m);
  } else {
    look.layered = true;
    look.coloured.assign(worstFirst.begin(), worstFirst.begin() + static_cast<std::ptrdiff_t>(kHighlighted));
  }
  for (size_t i = 0; i < look.coloured.size(); ++i) look.colours.push_back(kMotionPalette[i]);
  return look;
}

MotionLook motionLook(const reportdata::ReportData& r) {
  const size_t n = r.motions.size();
  return curveLook(n, n <= kColouredMotions ? std::vector<size_t>{} : worstMotions(r));
}

}  // namespace gmtool::page
