#include "gmtool/refine_dampings.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace gmtool {
namespace {

DampingConflict withEnds(DampingConflict c) {
  c.periods = c.at.size();
  c.firstPeriod = c.at.empty() ? 0.0 : c.at.front();
  c.lastPeriod = c.at.empty() ? 0.0 : c.at.back();
  return c;
}

}  // namespace

DampingConflict dampingConflict(std::span<const analysis::MatchPoint> points, std::span<const double> sd,
                                double tolerance) {
  // Each period's (ratio of the record to its target) at every damping.
  std::map<double, std::vector<double>> byPeriod;
  for (size_t i = 0; i < points.size(); ++i) byPeriod[points[i].period].push_back(sd[i] / points[i].target);
  const double allowed = (1.0 + tolerance) / (1.0 - tolerance);
  DampingConflict c;
  for (const auto& [period, ratios] : byPeriod) {
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    // (sd_a / sd_b) / (target_a / target_b) is the quotient of the two
    // dampings' ratios to their targets.
    if (*hi > allowed * *lo) c.at.push_back(period);
  }
  return withEnds(std::move(c));
}

DampingConflict commonConflict(std::span<const DampingConflict> conflicts) {
  if (conflicts.empty()) return {};
  DampingConflict common{conflicts.front().at};
  for (const DampingConflict& c : conflicts.subspan(1)) {
    std::vector<double> both;
    std::set_intersection(common.at.begin(), common.at.end(), c.at.begin(), c.at.end(),
                          std::back_inserter(both));
    common.at = std::move(both);
  }
  return withEnds(std::move(common));
}

}  // namespace gmtool
