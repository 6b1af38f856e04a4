#include "analysis/rotd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "analysis/measures.h"
#include "analysis/peak_responses.h"
#include "analysis/recurrence.h"

namespace analysis {
namespace {

// cos t and sin t of every angle of rotation; exact at 0 and 90 deg, so that
// those rotations reproduce the components themselves.
struct AngleTable {
  double c[kRotationAngles], s[kRotationAngles];
};

const AngleTable& angleTable() {
  static const AngleTable table = [] {
    AngleTable t{};
    for (size_t a = 0; a < kRotationAngles; ++a) {
      const double rad = static_cast<double>(a) * std::numbers::pi / 180.0;
      t.c[a] = std::cos(rad);
      t.s[a] = std::sin(rad);
    }
    t.c[0] = 1.0, t.s[0] = 0.0;
    t.c[90] = 0.0, t.s[90] = 1.0;
    return t;
  }();
  return table;
}

// Raises each angle's peak to the point's rotated value where that is higher.
void addPoint(std::array<double, kRotationAngles>& peaks, double x1, double x2) {
  const AngleTable& t = angleTable();
  for (size_t a = 0; a < kRotationAngles; ++a)
    peaks[a] = std::max(peaks[a], std::fabs(x1 * t.c[a] + x2 * t.s[a]));
}

struct Point {
  double x, y;
};

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull, counter-clockwise, by Andrew's monotone chain (Andrew, A. M.,
// 1979, "Another efficient algorithm for convex hulls in two dimensions",
// Information Processing Letters 9(5)); collinear points are dropped.
std::vector<Point> convexHull(std::vector<Point> p) {
  std::ranges::sort(p, [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  std::vector<Point> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0.0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(h[k - 2], h[k - 1], p[i]) <= 0.0) --k;
    h[k++] = p[i];
  }
  h.resize(k > 0 ? k - 1 : 0);
  return h;
}

// The half-plane a x + b y > c of one edge, tightened by a margin.
struct Edge {
  double a, b, c;
};

// A polygon inside the convex hull of the points and their mirror images
// through the origin: the hull of the extreme points in the directions 0, 45,
// 90 and 135 deg, mirrored. A point inside it by a margin projects on every
// direction to less than one of those extreme points does, by more than
// rounding can reverse (a point at distance d inside a convex set projects at
// least d below the set's support in every direction), so it cannot raise
// any angle's peak and needs no rotation. Empty when the polygon has no
// interior (identical or zero components): then every point is rotated.
struct InnerPolygon {
  std::vector<Point> extremes;
  std::vector<Edge> edges;
};

InnerPolygon innerPolygon(std::span<const double> x1, std::span<const double> x2) {
  // Argmax of |x1|, |x2|, |x1 + x2| and |x1 - x2|: first occurrences.
  size_t best[4] = {0, 0, 0, 0};
  double top[4] = {-1.0, -1.0, -1.0, -1.0};
  for (size_t i = 0; i < x1.size(); ++i) {
    const double v[4] = {std::fabs(x1[i]), std::fabs(x2[i]), std::fabs(x1[i] + x2[i]),
                         std::fabs(x1[i] - x2[i])};
    for (int j = 0; j < 4; ++j)
      if (v[j] > top[j]) top[j] = v[j], best[j] = i;
  }
  InnerPolygon poly;
  std::vector<Point> mirrored;
  double radius = 0.0;
  for (size_t i : best) {
    poly.extremes.push_back({x1[i], x2[i]});
    mirrored.push_back({x1[i], x2[i]});
    mirrored.push_back({-x1[i], -x2[i]});
    radius = std::max(radius, std::hypot(x1[i], x2[i]));
  }
  const std::vector<Point> hull = convexHull(mirrored);
  if (hull.size() < 3) return poly;
  // Far above the few ulps of radius that the edge test and the rotations
  // round by.
  constexpr double kRelativeMargin = 1e-12;
  for (size_t k = 0; k < hull.size(); ++k) {
    const Point p = hull[k], q = hull[(k + 1) % hull.size()];
    const double a = -(q.y - p.y), b = q.x - p.x;
    poly.edges.push_back({a, b, (a * p.x + b * p.y) + kRelativeMargin * std::hypot(a, b) * radius});
  }
  return poly;
}

bool inside(const InnerPolygon& poly, double x, double y) {
  for (const Edge& e : poly.edges)
    if (!(e.a * x + e.b * y > e.c)) return false;
  return true;
}

// x after every sub-step of the oscillator's time loop over the record g,
// with the ground values and expressions of the lane kernels (see
// kernels/oscillator_lanes.h), for the two components at once: the two
// chains are independent, so one fills the other's waits.
void displacementHistories(const kernels::Oscillator& o, std::span<const double> g1,
                           std::span<const double> g2, std::vector<double>& x1, std::vector<double>& x2) {
  const size_t samples = g1.size();
  const auto steps = static_cast<size_t>(o.intervals * o.nsub);
  x1.resize(steps);
  x2.resize(steps);
  OscillatorState s1, s2;
  size_t at = 0;
  const double nsub = static_cast<double>(o.nsub);
  for (size_t m = 1; m <= static_cast<size_t>(o.intervals); ++m) {
    // Interval m runs from sample m to m + 1 (from 1); zero from the last on.
    const bool inRecord = m < samples;
    const double p0 = inRecord ? g1[m - 1] : 0.0, p1 = inRecord ? g1[m] : 0.0;
    const double q0 = inRecord ? g2[m - 1] : 0.0, q1 = inRecord ? g2[m] : 0.0;
    const double dp = (p1 - p0) / nsub, dq = (q1 - q0) / nsub;
    double pa = 0.0 * dp + p0, qa = 0.0 * dq + q0;
    double k = 0.0;
    for (int32_t i = 0; i < o.nsub; ++i) {
      k += 1.0;
      const double pb = k * dp + p0, qb = k * dq + q0;
      s1 = advance(o.m, s1, pa, pb);
      s2 = advance(o.m, s2, qa, qb);
      x1[at] = s1.x;
      x2[at] = s2.x;
      ++at;
      pa = pb, qa = qb;
    }
  }
}

}  // namespace

std::array<double, kRotationAngles> peaksAtAngles(std::span<const double> x1, std::span<const double> x2) {
  std::array<double, kRotationAngles> peaks{};
  if (x1.empty()) return peaks;
  const InnerPolygon poly = innerPolygon(x1, x2);
  for (Point p : poly.extremes) addPoint(peaks, p.x, p.y);
  for (size_t i = 0; i < x1.size(); ++i)
    if (poly.edges.empty() || !inside(poly, x1[i], x2[i])) addPoint(peaks, x1[i], x2[i]);
  return peaks;
}

RotatedPeaks reduceOverAngles(const std::array<double, kRotationAngles>& peaks) {
  const auto top = std::ranges::max_element(peaks);  // first of equals
  std::array<double, kRotationAngles> sorted = peaks;
  std::ranges::sort(sorted);
  constexpr size_t kMid = kRotationAngles / 2;
  return {0.5 * (sorted[kMid - 1] + sorted[kMid]), *top, static_cast<int>(top - peaks.begin())};
}

std::vector<RotDPoint> rotdSpectrum(const ComponentRecord& h1, const ComponentRecord& h2,
                                    std::span<const double> periods, double damping) {
  requireSameSampling(h1, h2);
  const auto samples = static_cast<int64_t>(h1.acc.size());
  // Every argument is checked before anything runs.
  std::vector<kernels::Oscillator> loops;
  loops.reserve(periods.size());
  for (double period : periods) loops.push_back(oscillatorTimeLoop(samples, h1.dt, period, damping));
  std::vector<RotDPoint> out;
  out.reserve(periods.size());
  std::vector<double> x1, x2;
  for (size_t j = 0; j < periods.size(); ++j) {
    std::array<double, kRotationAngles> peaks{};
    if (samples > 0) {
      displacementHistories(loops[j], h1.acc, h2.acc, x1, x2);
      peaks = peaksAtAngles(x1, x2);
    }
    const RotatedPeaks r = reduceOverAngles(peaks);
    out.push_back(
        {periods[j], r.rotd50, r.rotd100, r.angle100, peaks[0], peaks[90], std::sqrt(peaks[0] * peaks[90])});
  }
  return out;
}

RotatedGroundPeaks rotatedGroundPeaks(const ComponentRecord& h1, const ComponentRecord& h2) {
  requireSameSampling(h1, h2);
  const std::vector<double> v1 = integrateTrapezoid(h1.acc, h1.dt);
  const std::vector<double> v2 = integrateTrapezoid(h2.acc, h2.dt);
  return {reduceOverAngles(peaksAtAngles(h1.acc, h2.acc)), reduceOverAngles(peaksAtAngles(v1, v2))};
}

}  // namespace analysis
