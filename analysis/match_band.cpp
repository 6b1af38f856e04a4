#include "analysis/match_band.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/match_constraints.h"
#include "analysis/spectrum.h"

namespace analysis {

std::vector<double> asWritten(std::span<const double> acc, double quantum) {
  std::vector<double> out(acc.begin(), acc.end());
  if (quantum > 0.0)
    for (double& a : out) a = std::round(a / quantum) * quantum;
  return out;
}

BandExtremes bandExtremes(std::span<const double> acc, double dt, const MatchBand& band) {
  if (band.dampings.empty() || !band.target)
    throw std::invalid_argument("the band needs a damping and a target");
  const std::vector<double> scan = logSpacedPeriods(band.first, band.last, band.perDecade);
  BandExtremes out;
  bool first = true;
  for (const double damping : band.dampings) {
    // The ratio on the peaks the matching solves on (match_constraints.h).
    const RatioAt ratioAt = [&](std::span<const double> periods) {
      std::vector<MatchPoint> points;
      points.reserve(periods.size());
      for (const double p : periods) points.push_back({p, damping, band.target(p, damping)});
      const matching::Peaks peaks = matching::findPeaks(acc, dt, points);
      std::vector<double> ratios(periods.size());
      for (size_t i = 0; i < periods.size(); ++i) ratios[i] = peaks.at[i].sd / points[i].target;
      return ratios;
    };
    const RatioExtrema e = findRatioExtrema(ratioAt, scan);
    const BandExtremum lowest{e.lowest.period, damping, e.lowest.ratio};
    const BandExtremum highest{e.highest.period, damping, e.highest.ratio};
    if (first || lowest.ratio < out.lowest.ratio) out.lowest = lowest;
    if (first || highest.ratio > out.highest.ratio) out.highest = highest;
    first = false;
    for (const RatioPoint& p : e.minima) out.extrema.push_back({p.period, damping, p.ratio});
    for (const RatioPoint& p : e.maxima) out.extrema.push_back({p.period, damping, p.ratio});
  }
  out.worst = std::max(std::fabs(out.lowest.ratio - 1.0), std::fabs(out.highest.ratio - 1.0));
  return out;
}

std::vector<MatchPoint> pointsOutside(const BandExtremes& extremes, const MatchBand& band, double tolerance) {
  std::vector<MatchPoint> points;
  for (const BandExtremum& e : extremes.extrema)
    if (std::fabs(e.ratio - 1.0) > tolerance)
      for (double f : {std::pow(10.0, -1.0 / band.perDecade), 1.0, std::pow(10.0, 1.0 / band.perDecade)}) {
        const double t = std::clamp(e.period * f, band.first, band.last);
        points.push_back({t, e.damping, band.target(t, e.damping)});
      }
  return points;
}

}  // namespace analysis
