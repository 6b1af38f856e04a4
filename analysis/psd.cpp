#include "analysis/psd.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace analysis {
namespace {

// Slack on the window's ends, in samples, so that a window given as the
// printed times of its samples keeps them.
constexpr double kSampleSlack = 1e-9;

double interpolateAt(const Psd& psd, double at) {
  const auto& f = psd.frequency;
  const auto hi = std::upper_bound(f.begin(), f.end(), at);
  if (hi == f.begin()) return psd.density.front();
  if (hi == f.end()) return psd.density.back();
  const auto i = static_cast<size_t>(hi - f.begin());
  const double w = (at - f[i - 1]) / (f[i] - f[i - 1]);
  return psd.density[i - 1] + w * (psd.density[i] - psd.density[i - 1]);
}

}  // namespace

std::span<const double> strongMotionPart(std::span<const double> acc, double dt, double start, double end) {
  if (!(dt > 0.0) || !std::isfinite(dt)) throw std::invalid_argument("time step must be positive");
  if (!(start >= 0.0) || !(end > start)) throw std::invalid_argument("the strong-motion window is empty");
  const double first = std::ceil(start / dt - kSampleSlack);
  const double last = std::min(std::floor(end / dt + kSampleSlack), static_cast<double>(acc.size()) - 1.0);
  if (!(last >= first + 1.0))
    throw std::invalid_argument("fewer than two samples in the strong-motion window");
  return acc.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first) + 1);
}

Psd onesidedPsd(std::span<const double> amplitude, double df, double duration) {
  if (!(df > 0.0) || !std::isfinite(df)) throw std::invalid_argument("frequency step must be positive");
  if (!(duration > 0.0) || !std::isfinite(duration)) throw std::invalid_argument("duration must be positive");
  Psd psd;
  psd.frequency.reserve(amplitude.size());
  psd.density.reserve(amplitude.size());
  for (size_t k = 0; k < amplitude.size(); ++k) {
    psd.frequency.push_back(static_cast<double>(k) * df);
    psd.density.push_back(2.0 * amplitude[k] * amplitude[k] / (2.0 * std::numbers::pi * duration));
  }
  return psd;
}

std::vector<double> bandAveraged(const Psd& psd, std::span<const double> centres, double halfWidth) {
  if (psd.frequency.empty()) throw std::invalid_argument("no density to average");
  std::vector<double> out;
  out.reserve(centres.size());
  const auto& f = psd.frequency;
  for (double c : centres) {
    const auto lo = std::lower_bound(f.begin(), f.end(), c * (1.0 - halfWidth));
    const auto hi = std::upper_bound(lo, f.end(), c * (1.0 + halfWidth));
    if (lo == hi) {
      out.push_back(interpolateAt(psd, c));
      continue;
    }
    double sum = 0.0;
    for (auto it = lo; it != hi; ++it) sum += psd.density[static_cast<size_t>(it - f.begin())];
    out.push_back(sum / static_cast<double>(hi - lo));
  }
  return out;
}

}  // namespace analysis
