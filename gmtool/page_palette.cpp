#include "gmtool/page_palette.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gmtool::page {

std::vector<size_t> worstMotions(const reportdata::ReportData& r) {
  const reportdata::SuiteSpectra& s = r.spectra;
  const std::vector<double>& reference = s.target.empty() ? s.mean : s.target;
  std::vector<double> worst(s.motions.size(), 0.0);
  for (size_t m = 0; m < s.motions.size(); ++m)
    for (size_t i = 0; i < s.periods.size(); ++i)
      if (reportdata::inBand(r.band, s.periods[i]) && reference[i] > 0.0 && s.motions[m][i] > 0.0)
        worst[m] = std::max(worst[m], std::fabs(std::log(s.motions[m][i] / reference[i])));
  std::vector<size_t> order(worst.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return worst[a] > worst[b]; });
  return order;
}

MotionLook motionLook(const reportdata::ReportData& r) {
  MotionLook look;
  const size_t n = r.motions.size();
  if (n <= kColouredMotions) {
    for (size_t m = 0; m < n; ++m) look.coloured.push_back(m);
  } else {
    look.layered = true;
    const std::vector<size_t> order = worstMotions(r);
    look.coloured.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kHighlighted));
  }
  for (size_t i = 0; i < look.coloured.size(); ++i) look.colours.push_back(kMotionPalette[i]);
  return look;
}

}  // namespace gmtool::page
