#include "analysis/seed_scaling.h"

#include <cmath>
#include <stdexcept>

namespace analysis {
namespace {

void requirePositive(double v) {
  if (!(v > 0.0) || !std::isfinite(v)) throw std::invalid_argument("spectral values must be positive");
}

}  // namespace

// The least-squares fit in log spectral acceleration by which recorded
// motions are commonly scaled to a target (PEER, 2010, "Technical report for
// the PEER ground motion database web application", beta version: the scale
// factor minimising the mean squared error of ln SA over the periods, here
// with every period weighed alike). Setting the derivative in s to zero gives
// n ln s = sum ln(target / computed).
double logLeastSquaresScale(std::span<const double> computed, std::span<const double> target) {
  if (computed.empty() || computed.size() != target.size())
    throw std::invalid_argument("need as many computed values as targets, at least one");
  double sum = 0.0;
  for (size_t i = 0; i < computed.size(); ++i) {
    requirePositive(computed[i]);
    requirePositive(target[i]);
    sum += std::log(target[i] / computed[i]);
  }
  return std::exp(sum / static_cast<double>(computed.size()));
}

}  // namespace analysis
