// The peaks of a pair of components' oscillator responses rotated to every
// angle, several oscillators side by side, one per lane.
//
// Each lane steps one oscillator under both components (the recurrence and
// ground values of oscillator_lanes.h, so that each component's response is
// that lane kernel's bit for bit) and seeks, at every sub-step, the peak of
// |x1 cos t + x2 sin t| at every angle t. Rotating every sub-step's point
// would cost the angle count times the recurrence, so a point is rotated
// only when it may raise a peak:
//
// - Each lane keeps the points extreme in the directions 0, 22.5, ..., 157.5
//   deg so far (of the points and their mirror images through the origin).
//   Their polygon lies inside the convex hull of every point so far, and
//   they are all rotated, so a point inside the polygon by a margin projects
//   on every direction below a rotated point (a point at distance d inside a
//   convex set projects at least d below the set's support in every
//   direction): it cannot raise a peak. The margin is far above the rounding
//   of these tests and of the rotation.
// - The points outside are held, not rotated at once: most fall inside the
//   polygon of later extremes, and are let go then.
// - The polygon test is itself preceded, in the lanes, by a test against an
//   ellipse inside the polygon: a quadratic form, a few operations beside the
//   two recurrences. A lane whose point falls outside the ellipse leaves the
//   vectors for the exact tests above, done per lane.
//
// A pair whose points never span an area (identical components, a zero
// component) has no interior to test against; every point is rotated.
//
// Where asked (RotatedDetail), the crests between sub-steps are sought too
// (crest.h): a sub-step whose end may reach a peak is held, and searched at
// the angles whose rotated velocity turns within it. Every angle's crests
// are sought in two passes instead (pair_exact_lanes.h, which shares the
// filter's pieces and the crest search of this file); these lanes serve
// the other searches (rotated_peaks.h). Where only the largest
// peak over the angles is sought, a point is also passed over, in the
// lanes, when its norm stays below the extremes' (a disk beside the
// ellipse), and a crest when its bound stays below the largest peak.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "kernels/crest.h"
#include "kernels/crest_lanes.h"
#include "kernels/oscillator.h"
#include "kernels/oscillator_lanes.h"
#include "kernels/turning_angles.h"
#include "kernels/vectors.h"

namespace kernels {

// Points that may raise a peak, held back from rotation: many are soon
// inside a later polygon and need none.
inline constexpr size_t kHeldPoints = 256;

// Directions of the extreme points: k 180 / kDirections deg, k < kDirections,
// in that order (their cosines and sines in raiseExtremes).
inline constexpr size_t kDirections = 8;

// The polygon and ellipse of one lane, and where its peaks go.
struct PairFilter {
  double top[kDirections];                  // projection of the extreme points so far
  double ex[kDirections], ey[kDirections];  // the extreme points, on the side of their direction
  double a[kDirections], b[kDirections], limit[kDirections];  // edges: |a x + b y| < limit inside
  bool interior;                                              // the polygon spans an area
  int moves;          // moves of the extremes since the edges were drawn
  double qa, qb, qc;  // ellipse: (qa x + qb y) x + qc y y < 1 inside
  double heldX[kHeldPoints], heldY[kHeldPoints];
  size_t held;
  double* peaks;  // this oscillator's peaks, one per angle; null once it ends
};

struct RotationTable {
  const double* c;
  const double* s;
  size_t count;
  double step = 0.0;  // evenAngleStep: the crests visit only the angles where they may turn
};

// Raises the peaks to |x cos t + y sin t| where higher.
template <class IsaTag, size_t W>
void rotatePoint(const RotationTable& t, double* peaks, double x, double y) {
  using V = typename DoubleVector<W>::type;
  using Bits = typename BitsVector<W>::type;
  constexpr uint64_t kMagnitude = 0x7fffffffffffffff;
  size_t a = 0;
  for (; a + W <= t.count; a += W) {
    V c, s, p;
    __builtin_memcpy(&c, t.c + a, sizeof c);
    __builtin_memcpy(&s, t.s + a, sizeof s);
    __builtin_memcpy(&p, peaks + a, sizeof p);
    const V r = reinterpret_cast<V>(reinterpret_cast<Bits>(x * c + y * s) & kMagnitude);
    p = p < r ? r : p;
    __builtin_memcpy(peaks + a, &p, sizeof p);
  }
  for (; a < t.count; ++a) {
    const double r = std::fabs(x * t.c[a] + y * t.s[a]);
    peaks[a] = peaks[a] < r ? r : peaks[a];
  }
}

// The edges and ellipse from the extreme points: in the order of their
// directions, s0, s1, ..., and then -s0 run counter-clockwise round the
// polygon, whose other half mirrors them. Should rounding put two out of
// order, the edge between them runs clockwise and the polygon is taken to
// have no interior.
template <class IsaTag>
void rebuildFilter(PairFilter& f) {
  constexpr double kRelativeMargin = 1e-12;
  // Norms bounded by |x| + |y|: no square roots.
  double radius = 0.0;
  for (size_t j = 0; j < kDirections; ++j)
    radius = std::fmax(radius, std::fabs(f.ex[j]) + std::fabs(f.ey[j]));
  f.interior = radius > 0.0;
  // The ellipse's shape: the polygon's second moments of area, summed over
  // the edges, the mirrored half giving the same again (Steger, C., 1996,
  // "On the calculation of arbitrary moments of polygons", TR FGBV-96-05,
  // TU Munich).
  double sxx = 0.0, sxy = 0.0, syy = 0.0;
  for (size_t k = 0; k < kDirections; ++k) {
    const double px = f.ex[k], py = f.ey[k];
    const bool last = k + 1 == kDirections;  // the last edge ends at -s0
    const double qx = last ? -f.ex[0] : f.ex[k + 1], qy = last ? -f.ey[0] : f.ey[k + 1];
    const double cr = px * qy - qx * py;
    sxx += cr * ((px * px + px * qx) + qx * qx);
    syy += cr * ((py * py + py * qy) + qy * qy);
    sxy += 0.5 * cr * (((px * qy + 2.0 * px * py) + 2.0 * qx * qy) + qx * py);
    const double a = -(qy - py), b = qx - px;
    if (a == 0.0 && b == 0.0) {  // two directions share an extreme point
      f.a[k] = 0.0, f.b[k] = 0.0, f.limit[k] = std::numeric_limits<double>::infinity();
      continue;
    }
    // Inside: a x + b y above the edge's value c (< 0 when the origin is
    // inside) and, by the mirror edge, below -c.
    const double c = a * px + b * py;
    f.a[k] = a, f.b[k] = b, f.limit[k] = -c - kRelativeMargin * (std::fabs(a) + std::fabs(b)) * radius;
    if (!(f.limit[k] > 0.0)) f.interior = false;
  }
  // The ellipse p' S^-1 p < t, t the largest that keeps it inside every
  // edge: its widest extent across an edge of normal n is sqrt(t n' S n).
  // Slightly smaller still, against rounding.
  constexpr double kShrink = 1.0 - 1e-6;
  const double det = sxx * syy - sxy * sxy;
  double t = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < kDirections; ++k) {
    if (std::isinf(f.limit[k])) continue;
    const double spread = (f.a[k] * sxx + f.b[k] * sxy) * f.a[k] + (f.a[k] * sxy + f.b[k] * syy) * f.b[k];
    t = std::fmin(t, f.limit[k] * f.limit[k] / spread);
  }
  t *= kShrink;
  if (!f.interior || !(det > 0.0) || !(t > 0.0) || std::isinf(t)) {
    // Nothing is inside: every point leaves the vectors (NaN compares false).
    f.qa = f.qc = std::numeric_limits<double>::infinity(), f.qb = 0.0;
    return;
  }
  f.qa = syy / (det * t), f.qb = -2.0 * sxy / (det * t), f.qc = sxx / (det * t);
}

template <class IsaTag>
bool insidePolygon(const PairFilter& f, double x, double y) {
  bool inside = f.interior;
  for (size_t k = 0; k < kDirections && inside; ++k) inside = std::fabs(f.a[k] * x + f.b[k] * y) < f.limit[k];
  return inside;
}

// Rotates the held points that are not inside the polygon now.
template <class IsaTag, size_t W>
void rotateHeld(const RotationTable& t, PairFilter& f) {
  if (f.moves > 0) rebuildFilter<IsaTag>(f), f.moves = 0;
  for (size_t i = 0; i < f.held; ++i)
    if (!insidePolygon<IsaTag>(f, f.heldX[i], f.heldY[i]))
      rotatePoint<IsaTag, W>(t, f.peaks, f.heldX[i], f.heldY[i]);
  f.held = 0;
}

// Holds a point for rotation. When the store is full, the points now inside
// the octagon are let go; when most remain, they are rotated.
template <class IsaTag, size_t W>
void holdPoint(const RotationTable& t, PairFilter& f, double x, double y) {
  if (f.held == kHeldPoints) {
    if (f.moves > 0) rebuildFilter<IsaTag>(f), f.moves = 0;
    size_t kept = 0;
    for (size_t i = 0; i < f.held; ++i)
      if (!insidePolygon<IsaTag>(f, f.heldX[i], f.heldY[i]))
        f.heldX[kept] = f.heldX[i], f.heldY[kept++] = f.heldY[i];
    f.held = kept;
    if (kept > kHeldPoints / 2) rotateHeld<IsaTag, W>(t, f);
  }
  f.heldX[f.held] = x, f.heldY[f.held++] = y;
}

// Takes (x, y) as the extreme point of each direction it projects beyond
// (itself or its mirror image); whether any moved. The directions W at a
// time, each element the scalar expressions.
template <class IsaTag, size_t W>
bool raiseExtremes(PairFilter& f, double x, double y) {
  using V = typename DoubleVector<W>::type;
  using Bits = typename BitsVector<W>::type;
  constexpr uint64_t kMagnitude = 0x7fffffffffffffff;
  static_assert(kDirections % W == 0);
  // Constants of the function, not of the unit: nothing shared between the
  // instruction sets' units.
  static constexpr double kCos22 = 0.92387953251128674, kSin22 = 0.38268343236508978;
  static constexpr double kCos45 = 0.70710678118654757;
  static constexpr double kDirectionCos[kDirections] = {1.0, kCos22,  kCos45,  kSin22,
                                                        0.0, -kSin22, -kCos45, -kCos22};
  static constexpr double kDirectionSin[kDirections] = {0.0, kSin22, kCos45, kCos22,
                                                        1.0, kCos22, kCos45, kSin22};
  // x - 0.0 is x in every element, its zero's sign kept.
  const V xs = x - V{}, ys = y - V{};
  uint64_t any = 0;
  for (size_t j = 0; j < kDirections; j += W) {
    V c, s, top;
    __builtin_memcpy(&c, kDirectionCos + j, sizeof c);
    __builtin_memcpy(&s, kDirectionSin + j, sizeof s);
    __builtin_memcpy(&top, f.top + j, sizeof top);
    const V d = x * c + y * s;
    const V size = reinterpret_cast<V>(reinterpret_cast<Bits>(d) & kMagnitude);
    const Bits raised = reinterpret_cast<Bits>(size > top);
    if (!anySet<IsaTag, W>(raised)) continue;
    any = 1;
    const Bits mirrored = reinterpret_cast<Bits>(d < 0.0);
    V ex, ey;
    __builtin_memcpy(&ex, f.ex + j, sizeof ex);
    __builtin_memcpy(&ey, f.ey + j, sizeof ey);
    top = raised ? size : top;
    ex = raised ? (mirrored ? -xs : xs) : ex;
    ey = raised ? (mirrored ? -ys : ys) : ey;
    __builtin_memcpy(f.top + j, &top, sizeof top);
    __builtin_memcpy(f.ex + j, &ex, sizeof ex);
    __builtin_memcpy(f.ey + j, &ey, sizeof ey);
  }
  return any != 0;
}

// The exact tests of a point that left the ellipse. A point let go lies
// inside a polygon whose corners are held or rotated, and a held corner
// let go later lies inside a later one: every point let go lies inside the
// hull of the points rotated in the end.
template <class IsaTag, size_t W>
void examinePoint(const RotationTable& t, PairFilter& f, double x, double y) {
  if (f.peaks == nullptr || (x == 0.0 && y == 0.0)) return;  // a zero point raises nothing
  const bool extreme = raiseExtremes<IsaTag, W>(f, x, y);
  // The edges are redrawn after a few moves of the extremes: the old ones
  // still bound points held or rotated, only less tightly.
  constexpr int kMovesPerRedraw = 4;
  if (extreme && ++f.moves >= kMovesPerRedraw) rebuildFilter<IsaTag>(f), f.moves = 0;
  if (extreme || !insidePolygon<IsaTag>(f, x, y)) holdPoint<IsaTag, W>(t, f, x, y);
}

// The oscillator has ended: the held points are rotated and the peaks final.
template <class IsaTag, size_t W>
void finishPeaks(const RotationTable& t, PairFilter& f) {
  if (f.peaks != nullptr) rotateHeld<IsaTag, W>(t, f);
  f.peaks = nullptr;
}

// Whether a point leaves the ellipse (or is not a number).
template <class IsaTag>
bool leavesEllipse(const PairFilter& f, double x, double y) {
  return !((f.qa * x + f.qb * y) * x + f.qc * y * y < 1.0);
}

// The rotated peaks of the points (x[i], y[i]), i < n, one after the other:
// the filter of the lanes on a single stream of points.
template <class IsaTag, size_t W>
void rotatedPeaksOfPoints(const RotationTable& t, const double* x, const double* y, size_t n, double* peaks) {
  PairFilter f{};
  f.peaks = peaks;
  rebuildFilter<IsaTag>(f);
  for (size_t i = 0; i < n; ++i)
    if (leavesEllipse<IsaTag>(f, x[i], y[i])) examinePoint<IsaTag, W>(t, f, x[i], y[i]);
  finishPeaks<IsaTag, W>(t, f);
}

// A sub-step held for the crests between its ends (crest.h): the state of
// both components at its end (x, v) and at its start (y, u), and the grounds.
struct HeldCrest {
  double x1, v1, x2, v2, y1, u1, y2, u2, p0, p1, q0, q1;
};

// The chord bound's terms of a held sub-step at every angle (chordReach):
// the rounding of the rotations allowed on its ends (where the components
// cancel, the rotated values are that rounding alone), and the spread of its
// velocities and grounds, taken at their largest over the angles.
template <class IsaTag>
double rotationSlack(const HeldCrest& c) {
  return 1e-14 * ((std::fabs(c.x1) + std::fabs(c.x2)) + (std::fabs(c.y1) + std::fabs(c.y2)));
}

template <class IsaTag>
double chordSpread(const ChordReach& chord, const HeldCrest& c) {
  return chord.shift * (chord.damping * (std::fabs(c.v1) + std::fabs(c.v2)) +
                        std::fmax(std::fabs(c.p0) + std::fabs(c.q0), std::fabs(c.p1) + std::fabs(c.q1)));
}

// Points whose projection, scaled by this, stays below the polygon's are
// taken to end no sub-step with a crest above a peak: above crestReach's
// bound (1.06 at a period of 20 sub-steps, plus the ground's term, small
// unless the ground's acceleration exceeds the pseudo-acceleration many
// times).
inline constexpr double kPairCrestReach = 1.1;

// Sub-steps held per lane before those no longer near a peak are let go:
// most are let go, as the polygon grows, before they are searched.
inline constexpr size_t kHeldCrests = 256;

// The largest of the peaks.
inline double largestPeak(const RotationTable& t, const double* peaks) {
  double top = 0.0;
  for (size_t a = 0; a < t.count; ++a) top = top < peaks[a] ? peaks[a] : top;
  return top;
}

// The crests of the held sub-steps, at every angle whose rotated velocity
// changes sign within them and whose ends may reach its peak (chordReach's
// bound, tighter than OscillatorLanes' from one end: a crest passed over
// lies below the peak either way, so at 0 and 90 deg the peaks are those of
// the components alone, bit for bit). With `largestOnly`, only
// those whose bound exceeds the largest peak so far: a crest skipped lies
// below it, so it can neither be nor tie the largest peak in the end.
//
// The crests are sought W at a time (crestsBefore, bit for bit crestBefore's):
// those queued raise the peaks when the queue is full, so a crest may be
// sought that one queued before it would have let pass; the peaks are the
// same.
template <class IsaTag, size_t W>
void raiseByCrests(const RotationTable& t, const Oscillator& o, const HeldCrest* held, size_t count,
                   double* peaks, bool largestOnly) {
  const CrestReach r = crestReach(o.w, o.zeta, o.h);
  const double scale = r.scale, shift = r.scale * r.shift;
  const ChordReach chord = chordReach(o.w, o.zeta, o.h);
  double top = largestOnly ? largestPeak(t, peaks) : 0.0;
  double qx[W], qv[W], q0[W], q1[W], crest[W];
  size_t qa[W], queued = 0;
  const auto seek = [&] {
    for (size_t e = queued; e < W; ++e) qx[e] = qx[0], qv[e] = qv[0], q0[e] = q0[0], q1[e] = q1[0];
    crestsBefore<IsaTag, W>(o.w, o.zeta, o.h, qx, qv, q0, q1, crest);
    for (size_t e = 0; e < queued; ++e) {
      const double value = std::fabs(crest[e]);
      peaks[qa[e]] = peaks[qa[e]] < value ? value : peaks[qa[e]];
      top = top < value ? value : top;
    }
    queued = 0;
  };
  double lastX = 0.0, lastY = 0.0, lastDirection = 0.0;  // the velocity last seen, and its direction
  for (size_t i = 0; i < count; ++i) {
    const HeldCrest& c = held[i];
    // The chord's bound holds for the rotated start as the motion's own, to
    // the rounding of the rotations. Every angle's peak sought: the bound's
    // velocity and ground terms taken once, and the ends tested first, which
    // pass over most angles (a looser bound: more crests sought, the peaks
    // the same).
    const double slack = rotationSlack<IsaTag>(c);
    const double spread = chordSpread<IsaTag>(chord, c);
    const auto raiseAtEvery = [&](size_t a) {
      const double x = c.x1 * t.c[a] + c.x2 * t.s[a], y = c.y1 * t.c[a] + c.y2 * t.s[a];
      const double ends = (std::fabs(x) > std::fabs(y) ? std::fabs(x) : std::fabs(y)) + slack;
      if (!(peaks[a] - (ends + spread) * chord.scale < 0.0)) return;
      const double u = c.u1 * t.c[a] + c.u2 * t.s[a], v = c.v1 * t.c[a] + c.v2 * t.s[a];
      if (!(u * v < 0.0)) return;
      const double g0 = c.p0 * t.c[a] + c.q0 * t.s[a], g1 = c.p1 * t.c[a] + c.q1 * t.s[a];
      qx[queued] = x, qv[queued] = v, q0[queued] = g0, q1[queued] = g1, qa[queued++] = a;
      if (queued == W) seek();
    };
    const auto raiseAt = [&](size_t a) {
      if (!largestOnly) return raiseAtEvery(a);
      const double u = c.u1 * t.c[a] + c.u2 * t.s[a], v = c.v1 * t.c[a] + c.v2 * t.s[a];
      if (!(u * v < 0.0)) return;
      const double x = c.x1 * t.c[a] + c.x2 * t.s[a], y = c.y1 * t.c[a] + c.y2 * t.s[a];
      const double g0 = c.p0 * t.c[a] + c.q0 * t.s[a], g1 = c.p1 * t.c[a] + c.q1 * t.s[a];
      const double ground = std::fabs(g0) > std::fabs(g1) ? std::fabs(g0) : std::fabs(g1);
      const double ends = (std::fabs(x) > std::fabs(y) ? std::fabs(x) : std::fabs(y)) + slack;
      const double bound = (ends + chord.shift * (chord.damping * std::fabs(v) + ground)) * chord.scale;
      if (!(peaks[a] - bound < 0.0)) return;
      if (largestOnly && bound < top) return;
      qx[queued] = x, qv[queued] = v, q0[queued] = g0, q1[queued] = g1, qa[queued++] = a;
      if (queued == W) seek();
    };
    // No rotated value exceeds the norm of its pair (1e-12 over it against
    // the rounding of either): a sub-step whose norms reach below the
    // largest peak has no crest to search.
    if (largestOnly) {
      const double reach = std::sqrt(c.x1 * c.x1 + c.x2 * c.x2) * scale +
                           shift * std::sqrt(std::fmax(c.p0 * c.p0 + c.q0 * c.q0, c.p1 * c.p1 + c.q1 * c.q1));
      if (reach * (1.0 + 1e-12) < top) continue;
    }
    // A rotated velocity of zero at either end changes no sign; the start's
    // direction is the end's of the sub-step before, where that one is held.
    if ((c.u1 == 0.0 && c.u2 == 0.0) || (c.v1 == 0.0 && c.v2 == 0.0)) continue;
    const double pu = c.u1 == lastX && c.u2 == lastY ? lastDirection : roughAtan2<IsaTag>(c.u2, c.u1);
    const double pv = roughAtan2<IsaTag>(c.v2, c.v1);
    lastX = c.v1, lastY = c.v2, lastDirection = pv;
    const AngleRun run = turningAnglesBetween<IsaTag>(t.step, t.count, pu, pv);
    // The run's indices taken modulo the count, stepping on from the first.
    const auto angles = static_cast<long>(t.count);
    auto a = static_cast<size_t>((run.first % angles + angles) % angles);
    for (size_t k = 0; k < run.count; ++k, a = a + 1 == t.count ? 0 : a + 1) raiseAt(a);
  }
  if (queued > 0) seek();
}

template <class IsaTag, size_t W, size_t K>
class PairLanes {
 public:
  static constexpr size_t N = W * K;

  explicit PairLanes(RotatedDetail sought)
      : detail(sought),
        reached(V{} +
                (sought == RotatedDetail::subStepEnds ? 1.0 : 1.0 / (kPairCrestReach * kPairCrestReach))) {}

  // Lane j starts at rest as the oscillator o; its peaks go to peaks (zero
  // on entry), or nowhere when null.
  void load(size_t j, const Oscillator& o, double* peaks) {
    const size_t k = j / W, e = j % W;
    const StepMatrices& m = o.m;
    shape[j] = o, crestCount[j] = 0;
    a11[k][e] = m.a11, a12[k][e] = m.a12, a21[k][e] = m.a21, a22[k][e] = m.a22;
    b11[k][e] = m.b11, b12[k][e] = m.b12, b21[k][e] = m.b21, b22[k][e] = m.b22;
    x1[k][e] = v1[k][e] = x2[k][e] = v2[k][e] = 0.0;
    filters[j] = PairFilter{};
    filters[j].peaks = peaks;
    rebuildFilter<IsaTag>(filters[j]);
    syncEllipse(j);
  }

  // Lane j's oscillator has ended: its peaks are final.
  void finish(const RotationTable& t, size_t j) {
    double* peaks = filters[j].peaks;
    if (peaks != nullptr) letGoOfCrests(j);
    finishPeaks<IsaTag, W>(t, filters[j]);
    if (peaks != nullptr)
      raiseByCrests<IsaTag, W>(t, shape[j], crests[j], crestCount[j], peaks, largestOnly());
    crestCount[j] = 0;
    filters[j].qa = filters[j].qb = filters[j].qc = 0.0;  // every point inside
    syncEllipse(j);
  }

  // Sample intervals first..last (from 1), as OscillatorLanes::advance.
  void advance(const RotationTable& t, int32_t nsub, const Ground& h1, const Ground& h2, int64_t first,
               int64_t last) {
    const int64_t n = h1.n;
    for (int64_t m = first; m <= last; ++m) {
      double p0 = kZero, p1 = kZero, q0 = kZero, q1 = kZero;
      if (m <= n - 1) {
        p0 = h1.g[m - 1], p1 = h1.g[m], q0 = h2.g[m - 1], q1 = h2.g[m];
      } else if (m == n && h1.end == RecordEnd::fallsToZero) {
        p0 = h1.g[n - 1], q0 = h2.g[n - 1];
      }
      interval(t, nsub, p0, p1, q0, q1);
    }
  }

 private:
  using V = typename DoubleVector<W>::type;
  using Bits = typename BitsVector<W>::type;
  static constexpr double kZero = 0.0;

  static constexpr double kCosHalfDegree = 0.99996192306417131;

  bool largestOnly() const { return detail == RotatedDetail::largestBetweenSubSteps; }

  void syncEllipse(size_t j) {
    const size_t k = j / W, e = j % W;
    const PairFilter& f = filters[j];
    qa[k][e] = f.qa, qb[k][e] = f.qb, qc[k][e] = f.qc;
    // Where only the largest peak is sought: every extreme point is rotated
    // in the end, and its peak over the angles (1 deg apart) is at least its
    // norm times cos 0.5 deg, so a point (scaled as the ellipse's) whose norm
    // stays below that of the extremes cannot raise the largest peak. The
    // disk of that radius, less 1e-12 against rounding; none elsewhere.
    double radius = 0.0;
    for (size_t d = 0; d < kDirections; ++d) radius = radius < f.top[d] ? f.top[d] : radius;
    radius *= kCosHalfDegree * (1.0 - 1e-12);
    qd[k][e] =
        largestOnly() && radius > 0.0 ? 1.0 / (radius * radius) : std::numeric_limits<double>::infinity();
  }

  // One interval, both grounds linear across it: sub-step i runs from
  // (i - 1) d + g0 to i d + g0, as OscillatorLanes computes them.
  void interval(const RotationTable& t, int32_t nsub, double p0, double p1, double q0, double q1) {
    const double dp = (p1 - p0) / static_cast<double>(nsub), dq = (q1 - q0) / static_cast<double>(nsub);
    double pa = 0.0 * dp + p0, qa0 = 0.0 * dq + q0;
    double i = 0.0;
    for (int32_t s = 0; s < nsub; ++s) {
      i += 1.0;
      const double pb = i * dp + p0, qb0 = i * dq + q0;
      subStep(t, pa, pb, qa0, qb0);
      pa = pb, qa0 = qb0;
    }
  }

  void subStep(const RotationTable& t, double p0, double p1, double q0, double q1) {
    Bits out{};
    for (size_t k = 0; k < K; ++k) {
      const V xn1 = ((a11[k] * x1[k] + a12[k] * v1[k]) - b11[k] * p0) - b12[k] * p1;
      const V vn1 = ((a21[k] * x1[k] + a22[k] * v1[k]) - b21[k] * p0) - b22[k] * p1;
      const V xn2 = ((a11[k] * x2[k] + a12[k] * v2[k]) - b11[k] * q0) - b12[k] * q1;
      const V vn2 = ((a21[k] * x2[k] + a22[k] * v2[k]) - b21[k] * q0) - b22[k] * q1;
      y1[k] = x1[k], u1[k] = v1[k], y2[k] = x2[k], u2[k] = v2[k];
      x1[k] = xn1, v1[k] = vn1, x2[k] = xn2, v2[k] = vn2;
      const V q = (qa[k] * xn1 + qb[k] * xn2) * xn1 + qc[k] * xn2 * xn2;
      const V d = (xn1 * xn1 + xn2 * xn2) * qd[k];
      flagged[k] = reinterpret_cast<Bits>(~(q < reached)) & reinterpret_cast<Bits>(~(d < reached));
      out |= flagged[k];
    }
    if (!anySet<IsaTag, W>(out)) return;
    for (size_t k = 0; k < K; ++k)
      for (size_t e = 0; e < W; ++e)
        if (flagged[k][e] != 0) {
          examinePoint<IsaTag, W>(t, filters[k * W + e], x1[k][e], x2[k][e]);
          holdCrest(t, k, e,
                    {x1[k][e], v1[k][e], x2[k][e], v2[k][e], y1[k][e], u1[k][e], y2[k][e], u2[k][e], p0, p1,
                     q0, q1});
          syncEllipse(k * W + e);
        }
  }

  // Lets go of lane j's held sub-steps whose ends, scaled by kPairCrestReach,
  // lie inside the polygon now; the count kept.
  size_t letGoOfCrests(size_t j) {
    PairFilter& f = filters[j];
    if (f.moves > 0) rebuildFilter<IsaTag>(f), f.moves = 0;
    size_t kept = 0;
    for (size_t i = 0; i < crestCount[j]; ++i)
      if (!insidePolygon<IsaTag>(f, kPairCrestReach * crests[j][i].x1, kPairCrestReach * crests[j][i].x2))
        crests[j][kept++] = crests[j][i];
    crestCount[j] = kept;
    return kept;
  }

  // Holds the sub-step just ended in lane (k, e) unless its end, scaled by
  // kPairCrestReach, lies inside the polygon: then no crest of it reaches a
  // peak.
  void holdCrest(const RotationTable& t, size_t k, size_t e, const HeldCrest& c) {
    const size_t j = k * W + e;
    PairFilter& f = filters[j];
    if (f.peaks == nullptr || detail == RotatedDetail::subStepEnds ||
        insidePolygon<IsaTag>(f, kPairCrestReach * c.x1, kPairCrestReach * c.x2))
      return;
    if (crestCount[j] == kHeldCrests) {
      // Let go of those inside the polygon now; when most remain, they are
      // searched at once.
      const size_t kept = letGoOfCrests(j);
      if (kept > kHeldCrests / 2) {
        rotateHeld<IsaTag, W>(t, f);
        raiseByCrests<IsaTag, W>(t, shape[j], crests[j], kept, f.peaks, largestOnly());
        crestCount[j] = 0;
      }
    }
    crests[j][crestCount[j]++] = c;
  }

  RotatedDetail detail;
  // Points outside the ellipse shrunk by this may raise a peak: by
  // kPairCrestReach where the crests between sub-steps are sought.
  V reached;
  V a11[K], a12[K], a21[K], a22[K];
  V b11[K], b12[K], b21[K], b22[K];
  V x1[K], v1[K], x2[K], v2[K];
  V y1[K], u1[K], y2[K], u2[K];  // the state at the start of the sub-step
  V qa[K], qb[K], qc[K];
  V qd[K];  // disk: d (x x + y y) < 1 inside
  Bits flagged[K];
  PairFilter filters[N];
  Oscillator shape[N];
  HeldCrest crests[N][kHeldCrests];
  size_t crestCount[N];
};

// Rotated peaks of count <= N oscillators that share one sub-step count, each
// taken when its own time loop ends (see runLaneGroup).
template <class IsaTag, size_t W, size_t K>
void runPairGroup(const Ground& h1, const Ground& h2, const Oscillator* osc, const size_t* members,
                  size_t count, const RotationTable& t, double* peaks, RotatedDetail detail) {
  constexpr size_t N = W * K;
  size_t byEnd[N];
  orderByEnd<IsaTag>(osc, members, count, byEnd);
  PairLanes<IsaTag, W, K> lanes(detail);
  for (size_t j = 0; j < N; ++j) {
    const bool used = j < count;
    lanes.load(j, osc[members[used ? j : 0]], used ? peaks + members[j] * t.count : nullptr);
    if (!used) lanes.finish(t, j);
  }
  const int32_t nsub = osc[members[0]].nsub;
  int64_t done = 0;
  for (size_t r = 0; r < count; ++r) {
    const size_t j = byEnd[r];
    const int64_t end = osc[members[j]].intervals;
    if (end > done) {
      lanes.advance(t, nsub, h1, h2, done + 1, end);
      done = end;
    }
    lanes.finish(t, j);
  }
}

// Rotated peaks of osc[0..count) into peaks (count rows of t.count, zero on
// entry), groups formed as peakResponses forms them, taking in `detail`.
template <class IsaTag, size_t W, size_t K>
void heldRotatedPeaks(const Ground& h1, const Ground& h2, const Oscillator* osc, size_t count,
                      const double* c, const double* s, size_t angles, double* peaks, RotatedDetail detail) {
  const RotationTable t{c, s, angles, evenAngleStep<IsaTag>(c, s, angles)};
  constexpr size_t kWide = W * K;
  for (size_t first = 0; first < count;) {
    size_t members[kWide];
    size_t n = 0;
    for (size_t i = first; i < count && n < kWide && osc[i].nsub == osc[first].nsub; ++i) members[n++] = i;
    runPairGroup<IsaTag, W, K>(h1, h2, osc, members, n, t, peaks, detail);
    first += n;
  }
}

}  // namespace kernels
