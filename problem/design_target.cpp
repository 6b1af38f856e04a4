#include "problem/design_target.h"

#include <algorithm>
#include <cmath>

namespace problem {

std::vector<double> designPeriods(double shortest, double longest, std::span<const double> corners,
                                  int capacity) {
  const double low = shortest / kTargetMargin;
  const double high = longest * kTargetMargin;
  const double decades = std::log10(high / low);
  const int room = capacity - static_cast<int>(corners.size()) - 1;
  const int steps =
      std::max(1, std::min(static_cast<int>(std::ceil(decades * kTargetPointsPerDecade)), room));
  std::vector<double> periods;
  for (int i = 0; i < steps; ++i) periods.push_back(low * std::pow(10.0, decades * i / steps));
  periods.push_back(high);
  for (double corner : corners)
    if (corner > low && corner < high) periods.push_back(corner);
  std::sort(periods.begin(), periods.end());
  periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
  return periods;
}

}  // namespace problem
