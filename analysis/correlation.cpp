#include "analysis/correlation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/measures.h"

namespace analysis {
namespace {

double mean(std::span<const double> x) {
  double sum = 0.0;
  for (double v : x) sum += v;
  return sum / static_cast<double>(x.size());
}

}  // namespace

double correlationCoefficient(std::span<const double> x, std::span<const double> y) {
  if (x.size() != y.size()) throw std::invalid_argument("correlation of series of different lengths");
  if (x.size() < 2) throw std::invalid_argument("correlation needs at least two samples");
  // Two passes, the means removed first: no cancellation between large sums.
  const double mx = mean(x), my = mean(y);
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double dx = x[i] - mx, dy = y[i] - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  if (!(sxx > 0.0) || !(syy > 0.0)) throw std::invalid_argument("correlation of a constant series");
  return std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
}

ComponentCorrelation componentCorrelation(const ComponentRecord& h1, const ComponentRecord& h2,
                                          double gravity) {
  requireSameSampling(h1, h2);
  const RecordMeasures m1 = measureRecord(h1.acc, h1.dt, gravity);
  const RecordMeasures m2 = measureRecord(h2.acc, h2.dt, gravity);
  const double start = std::min(m1.d5, m2.d5), end = std::max(m1.d95, m2.d95);
  const size_t last = h1.acc.empty() ? 0 : h1.acc.size() - 1;
  const auto first = std::min(last, static_cast<size_t>(std::floor(start / h1.dt)));
  const auto stop = std::min(last, static_cast<size_t>(std::ceil(end / h1.dt)));
  const size_t count = stop - first + 1;
  return {correlationCoefficient(h1.acc, h2.acc),
          correlationCoefficient(h1.acc.subspan(first, count), h2.acc.subspan(first, count)), first, stop};
}

}  // namespace analysis
