#include "analysis/spectral_fit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace analysis {

SpectralFit spectralFit(std::span<const double> computed, std::span<const double> target, double tolerance) {
  if (computed.empty() || computed.size() != target.size())
    throw std::invalid_argument("computed and target must be non-empty and match");
  SpectralFit fit{INFINITY, -INFINITY, 0.0, 0.0};
  double sumSquares = 0.0;
  size_t within = 0;
  for (size_t i = 0; i < computed.size(); ++i) {
    const double r = computed[i] / target[i];
    fit.ratioMin = std::min(fit.ratioMin, r);
    fit.ratioMax = std::max(fit.ratioMax, r);
    const double l = std::log(r);
    sumSquares += l * l;
    if (std::fabs(r - 1.0) <= tolerance) ++within;
  }
  const double n = static_cast<double>(computed.size());
  fit.rmsLogRatio = std::sqrt(sumSquares / n);
  fit.withinShare = static_cast<double>(within) / n;
  return fit;
}

}  // namespace analysis
