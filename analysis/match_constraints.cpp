#include "analysis/match_constraints.h"

#include <algorithm>
#include <cmath>

#include "analysis/competing_peak.h"
#include "analysis/peak_responses.h"
#include "analysis/peak_sensitivity.h"

namespace analysis::matching {
namespace {

// Neighbours on each side held in the second pass.
constexpr size_t kNeighbourSpan = 2;

bool belowTarget(double sd, const MatchPoint& m, double tolerance) {
  return sd < m.target * (1.0 - tolerance);
}

// Where a step places the row and the wavelet of an oscillator's peak at
// `time`: the end of the nearest sub-step, at most half a sub-step (period
// / 40) from the crest, where the response differs from the crest's by at
// most 1.2 %. A crest's time moves a little with every step; its nearest
// sub-step end stays, so the step before's row and wavelet serve again
// (match_system.h).
double rowTime(size_t samples, double dt, const MatchPoint& m, double time) {
  return nearestSubStepEnd(static_cast<int64_t>(samples), dt, m.period, time);
}

// The largest peak of every point.
void addMainPeaks(std::vector<Constraint>& c, size_t samples, double dt, std::span<const MatchPoint> points,
                  const Peaks& peaks) {
  for (size_t i = 0; i < points.size(); ++i) {
    const MatchPoint& m = points[i];
    c.push_back({m.period, m.damping, m.target, rowTime(samples, dt, m, peaks.at[i].time), peaks.at[i].sign,
                 peaks.at[i].sd});
  }
}

// A point far below its target whose neighbours are not: raising its peak
// alone lifts the neighbours' responses at that time past their own peaks,
// so (in the second pass) their responses at that time are held to their
// targets too.
void addNeighbourHolds(std::vector<Constraint>& c, std::span<const double> acc, double dt,
                       std::span<const MatchPoint> points, const Peaks& peaks, double tolerance) {
  for (size_t j = 0; j < points.size(); ++j) {
    if (!belowTarget(peaks.at[j].sd, points[j], tolerance)) continue;
    const size_t from = j > kNeighbourSpan ? j - kNeighbourSpan : 0;
    for (size_t i = from; i <= j + kNeighbourSpan && i < points.size(); ++i) {
      const MatchPoint& m = points[i];
      if (i == j || m.damping != points[j].damping) continue;
      const double t = rowTime(acc.size(), dt, points[j], peaks.at[j].time);
      const double x = responseAtPeak(peakSensitivity(acc.size(), dt, m.period, m.damping, t), 0, acc);
      if (belowTarget(std::fabs(x), m, tolerance)) continue;
      c.push_back({m.period, m.damping, m.target, t, x < 0.0 ? -1 : 1, std::fabs(x)});
    }
  }
}

// For a point above its target, the `count` largest competing peaks that
// too lie above the target by more than half the tolerance.
void addCompetingPeaks(std::vector<Constraint>& c, std::span<const double> acc, double dt,
                       std::span<const MatchPoint> points, const Peaks& peaks, double tolerance,
                       size_t count) {
  for (size_t i = 0; i < points.size(); ++i) {
    const MatchPoint& m = points[i];
    // The competing peak is no larger than the main one, so only a main
    // peak above the threshold can have one above it.
    if (peaks.at[i].sd <= m.target * (1.0 + 0.5 * tolerance)) continue;
    for (const CompetingPeak& p : competingPeaks(acc, dt, m.period, m.damping, peaks.at[i].time,
                                                 m.target * (1.0 + 0.5 * tolerance), count))
      c.push_back({m.period, m.damping, m.target, rowTime(acc.size(), dt, m, p.time), p.sign, p.sd});
  }
}

// The largest |acc| when it lies more than `margin` below the pga: the
// wavelets of the spectrum's short periods, lowering peaks above their
// targets, otherwise take the record's PGA down with them, so it is raised
// back to the pga.
void addRaisedPeak(std::vector<Constraint>& c, std::span<const double> acc, double dt,
                   const MatchPoint& shortest, double pga, double margin) {
  size_t at = 0;
  for (size_t i = 1; i < acc.size(); ++i)
    if (std::fabs(acc[i]) > std::fabs(acc[at])) at = i;
  const double a = std::fabs(acc[at]);
  if (a < pga * (1.0 - margin))
    c.push_back({shortest.period, shortest.damping, pga, static_cast<double>(at) * dt, acc[at] < 0.0 ? -1 : 1,
                 a, true});
}

bool sameOscillator(const MatchPoint& a, const MatchPoint& b) {
  return a.period == b.period && a.damping == b.damping;
}

}  // namespace

void addGroundPeaks(std::vector<Constraint>& c, std::span<const double> acc, double dt,
                    std::span<const MatchPoint> points, double pga, double margin) {
  const MatchPoint& shortest =
      *std::min_element(points.begin(), points.end(),
                        [](const MatchPoint& x, const MatchPoint& y) { return x.period < y.period; });
  const double limit = pga * (1.0 + margin);
  std::vector<Constraint> g;
  for (size_t i = 0; i < acc.size(); ++i) {
    const double a = std::fabs(acc[i]);
    if (a <= limit || (i > 0 && std::fabs(acc[i - 1]) > a) ||
        (i + 1 < acc.size() && std::fabs(acc[i + 1]) >= a))
      continue;
    g.push_back({shortest.period, shortest.damping, pga, static_cast<double>(i) * dt, acc[i] < 0.0 ? -1 : 1,
                 a, true});
  }
  std::sort(g.begin(), g.end(), [](const Constraint& x, const Constraint& y) { return x.sd > y.sd; });
  if (g.size() > kMaxGroundPeaks) g.resize(kMaxGroundPeaks);
  if (g.empty()) return addRaisedPeak(c, acc, dt, shortest, pga, margin);
  c.insert(c.end(), g.begin(), g.end());
}

Peaks findPeaks(std::span<const double> acc, double dt, std::span<const MatchPoint> points) {
  Peaks p;
  p.at.resize(points.size());
  std::vector<bool> done(points.size(), false);
  std::vector<size_t> group;
  std::vector<double> periods;
  for (size_t first = 0; first < points.size(); ++first) {
    if (done[first]) continue;
    group.clear(), periods.clear();
    for (size_t i = first; i < points.size(); ++i)
      if (!done[i] && points[i].damping == points[first].damping)
        group.push_back(i), periods.push_back(points[i].period), done[i] = true;
    const std::vector<OscillatorPeak> peaks = peakResponses(acc, dt, periods, points[first].damping);
    for (size_t k = 0; k < group.size(); ++k) p.at[group[k]] = peaks[k];
  }
  for (size_t i = 0; i < points.size(); ++i)
    p.worst = std::max(p.worst, std::fabs(p.at[i].sd / points[i].target - 1.0));
  return p;
}

std::vector<Constraint> constraintsOf(std::span<const double> acc, double dt,
                                      std::span<const MatchPoint> points, const Peaks& peaks,
                                      const ConstraintRules& rules) {
  std::vector<Constraint> c;
  c.reserve(points.size());
  addMainPeaks(c, acc.size(), dt, points, peaks);
  if (rules.holdNeighbours) addNeighbourHolds(c, acc, dt, points, peaks, rules.tolerance);
  addCompetingPeaks(c, acc, dt, points, peaks, rules.tolerance, rules.competingPeaks);
  if (rules.pga > 0.0) addGroundPeaks(c, acc, dt, points, rules.pga, rules.pgaMargin);
  return c;
}

size_t SolvedPoints::join(std::span<const MatchPoint> found) {
  size_t joined = 0;
  for (const MatchPoint& f : found) {
    const auto same = [&](const MatchPoint& p) { return sameOscillator(p, f); };
    if (std::any_of(points_.begin() + static_cast<std::ptrdiff_t>(given_), points_.end(), same)) continue;
    points_.push_back(f);
    ++joined;
  }
  return joined;
}

}  // namespace analysis::matching
