#include "analysis/spectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/peak_responses.h"

namespace analysis {
namespace {

// Relative slack on the number of intervals, so that a range of exactly k
// decades is not given an extra interval by rounding of the logarithm.
constexpr double kCountSlack = 1e-9;
// More intervals than any spectrum plot or check needs; keeps the count an int.
constexpr double kMaxIntervals = 1e6;

}  // namespace

std::vector<SpectrumPoint> responseSpectrum(std::span<const double> acc, double dt,
                                            std::span<const double> periods, double damping) {
  const std::vector<OscillatorPeak> peaks = peakResponses(acc, dt, periods, damping);
  std::vector<SpectrumPoint> points;
  points.reserve(periods.size());
  for (size_t i = 0; i < periods.size(); ++i) {
    const double sd = peaks[i].sd;
    const double w = 2.0 * std::numbers::pi / periods[i];
    points.push_back({periods[i], sd, w * sd, w * w * sd});
  }
  return points;
}

std::vector<double> logSpacedPeriods(double first, double last, int perDecade) {
  if (!(first > 0.0) || !(last >= first) || !std::isfinite(last))
    throw std::invalid_argument("periods must satisfy 0 < first <= last");
  if (perDecade < 1) throw std::invalid_argument("at least one period per decade");
  if (first == last) return {first};
  const double logFirst = std::log(first);
  const double logLast = std::log(last);
  const double decades = std::log10(last / first);
  const double intervals = std::ceil(decades * perDecade * (1.0 - kCountSlack));
  if (!(intervals <= kMaxIntervals)) throw std::invalid_argument("too many periods");
  const int n = std::max(1, static_cast<int>(intervals));
  std::vector<double> periods(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i)
    periods[static_cast<size_t>(i)] = std::exp(logFirst + (logLast - logFirst) * i / n);
  periods.front() = first;
  periods.back() = last;
  return periods;
}

double interpolateLogLog(std::span<const double> x, std::span<const double> y, double at) {
  if (x.empty() || x.size() != y.size()) throw std::invalid_argument("x and y must be non-empty and match");
  if (x.size() == 1) return y[0];
  // The segment [x[i], x[i + 1]] holding `at`, or the end segment beyond.
  const auto upper = std::upper_bound(x.begin(), x.end(), at);
  const size_t i = static_cast<size_t>(
      std::clamp<std::ptrdiff_t>(upper - x.begin() - 1, 0, static_cast<std::ptrdiff_t>(x.size()) - 2));
  if (at == x[i]) return y[i];
  if (at == x[i + 1]) return y[i + 1];
  const double t = (std::log(at) - std::log(x[i])) / (std::log(x[i + 1]) - std::log(x[i]));
  return std::exp(std::log(y[i]) + t * (std::log(y[i + 1]) - std::log(y[i])));
}

}  // namespace analysis
