// Every angle's exact peak of a pair's oscillator responses (the sub-steps'
// ends and the crests between them), several oscillators side by side, one
// per lane, in two passes.
//
// The first pass steps both components as OscillatorLanes steps one (its
// prepared ground values, the same expressions, so each component's
// response is that kernel's bit for bit) and passes over, with a quadratic
// form and a comparison per vector, every sub-step that cannot raise any
// angle's peak: one whose end, scaled by crestReach's bound (crest.h), lies
// inside an ellipse that lies inside the convex hull of the points kept so
// far. The lanes' states and keep masks are written after every sub-step of
// a run of prepared sub-steps; those kept are appended to their lane's store
// once per run, where the lane's extremes and ellipse are redrawn: the
// ellipse grows with the response.
//
// The second pass, when the oscillator ends, tests the store against the
// final ellipse, rotates the ends of the sub-steps left that lie outside the
// lane's octagon to every angle, and seeks the crests of those not inside
// the octagon by their bound (crestsInsideOctagon) where the bound exceeds
// the angle's peak (crest_runs.h), with the very expressions of the
// one-pass search.
//
// Why a sub-step passed over changes nothing: let E be the lane's ellipse
// {p' Q p < 1}, inside the octagon of extreme points (pair_lanes.h), whose
// corners are kept and rotated, so that E's support h(t) in every
// direction t lies below that angle's peak. For an end X, |x_t| <= |X|_Q
// h(t) (Cauchy-Schwarz in Q's metric), and h(t) >= rho, E's smallest
// semi-axis. crestReach bounds every rotated crest of the sub-step and its
// end by s (|x_t| + q G), G >= |g_t| the grounds' bound; it stays below
// h(t) when s |X|_Q + s q G / rho <= 1, which follows from
//   s^2 X' Q X + 2 s q G / rho < 1,
// the test of the lanes ((a - b G)^2 >= a^2 - 2 a b G for a = 1 / s,
// b = q / rho), with s raised by 1e-9 against the rounding of the test.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "kernels/crest.h"
#include "kernels/crest_runs.h"
#include "kernels/oscillator.h"
#include "kernels/pair_lanes.h"
#include "kernels/vectors.h"

namespace kernels {

// The lane's ellipse {p' Q p < 1}, Q = [qa, qb / 2; qb / 2, qc], and rho,
// a lower bound of its smallest semi-axis; `open` where the polygon has no
// interior (nothing is inside).
struct EllipseMetric {
  double qa, qb, qc, rho;
  bool open;
};

template <class IsaTag>
EllipseMetric metricOf(const PairFilter& f) {
  if (std::isinf(f.qa) || std::isinf(f.qc)) return {0.0, 0.0, 0.0, 0.0, true};
  // Q's largest eigenvalue, raised against rounding.
  const double half = 0.5 * (f.qa - f.qc), off = 0.5 * f.qb;
  const double top = (0.5 * (f.qa + f.qc) + std::sqrt(half * half + off * off)) * (1.0 + 1e-9);
  return {f.qa, f.qb, f.qc, 1.0 / std::sqrt(top), false};
}

// The first pass's test, from crestReach (one end): a sub-step ending at
// (x, y) under grounds of bound G is passed over when
// ((qa x + qb y) x + qc y y) + reach G < 1.
struct KeepTest {
  double qa, qb, qc, reach;
};

template <class IsaTag>
KeepTest keepTestOf(const PairFilter& f, const Oscillator& o) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (f.peaks == nullptr) return {0.0, 0.0, 0.0, 0.0};  // nothing kept
  const EllipseMetric m = metricOf<IsaTag>(f);
  if (m.open) return {kInf, 0.0, kInf, 0.0};  // everything kept (infinity, or NaN at zero)
  const CrestReach r = crestReach(o.w, o.zeta, o.h);
  const double s = r.scale * (1.0 + 1e-9);
  return {s * s * m.qa, s * s * m.qb, s * s * m.qc, 2.0 * s * r.shift / m.rho};
}

// The second pass's test, from chordReach (both ends, tighter): a held
// sub-step is passed over when the larger of its ends' forms plus
// reach (damping (|v1| + |v2|) + G) stays below 1.
struct ChordTest {
  double qa, qb, qc, reach, damping;
  bool open;
};

template <class IsaTag>
ChordTest chordTestOf(const PairFilter& f, const Oscillator& o) {
  const EllipseMetric m = metricOf<IsaTag>(f);
  if (m.open) return {0.0, 0.0, 0.0, 0.0, 0.0, true};
  const ChordReach r = chordReach(o.w, o.zeta, o.h);
  const double s = r.scale * (1.0 + 1e-9);
  return {s * s * m.qa, s * s * m.qb, s * s * m.qc, 2.0 * s * r.shift / m.rho, r.damping, false};
}

// The grounds' bound: |p cos t + q sin t| <= |p| + |q| at either end.
inline double groundBound(double p0, double p1, double q0, double q1) {
  const double g0 = std::fabs(p0) + std::fabs(q0), g1 = std::fabs(p1) + std::fabs(q1);
  return g0 > g1 ? g0 : g1;
}

template <class IsaTag>
bool kept(const ChordTest& k, const HeldCrest& c) {
  if (k.open) return true;
  const double end = (k.qa * c.x1 + k.qb * c.x2) * c.x1 + k.qc * c.x2 * c.x2;
  const double start = (k.qa * c.y1 + k.qb * c.y2) * c.y1 + k.qc * c.y2 * c.y2;
  const double ends = end > start ? end : start;
  const double q = ends + k.reach * (k.damping * (std::fabs(c.v1) + std::fabs(c.v2)) +
                                     groundBound(c.p0, c.p1, c.q0, c.q1));
  return !(q < 1.0);
}

// The octagon's edges (pair_lanes.h) with each limit drawn in by its normal's
// length times a distance: a point inside by more than that distance.
struct ErodedEdges {
  double norm[kDirections];
};

template <class IsaTag>
ErodedEdges erodedEdgesOf(const PairFilter& f) {
  ErodedEdges r{};
  for (size_t k = 0; k < kDirections; ++k) r.norm[k] = std::sqrt(f.a[k] * f.a[k] + f.b[k] * f.b[k]);
  return r;
}

// Whether no crest of the held sub-step can raise a peak by the octagon:
// both its ends, scaled by chordReach's factor, inside it by the scaled
// rest of the bound raiseByCrests tests, slack and spread. A point inside a
// convex polygon by d projects at least d below the polygon's support in
// every direction; the polygon's corners are rotated or were let go below
// others, so its support at a table angle stays below that angle's peak,
// and so does every crest of the sub-step. The octagon's own margin (1e-12
// of its size, rebuildFilter) covers the rounding of the rotations and of
// these tests.
template <class IsaTag>
bool crestsInsideOctagon(const PairFilter& f, const ErodedEdges& e, const ChordReach& chord,
                         const HeldCrest& c) {
  if (!f.interior) return false;
  const double d = (rotationSlack<IsaTag>(c) + chordSpread<IsaTag>(chord, c)) * chord.scale;
  const double x1 = chord.scale * c.x1, x2 = chord.scale * c.x2, y1 = chord.scale * c.y1,
               y2 = chord.scale * c.y2;
  bool inside = true;
  for (size_t k = 0; k < kDirections && inside; ++k) {
    const double limit = f.limit[k] - d * e.norm[k];
    inside = std::fabs(f.a[k] * x1 + f.b[k] * x2) < limit && std::fabs(f.a[k] * y1 + f.b[k] * y2) < limit;
  }
  return inside;
}

// rotatePoint for the points (x[i], y[i]), four at a time: each angle's
// table entries and peak loaded once for the four.
template <class IsaTag, size_t W>
void rotateEnds(const RotationTable& t, double* peaks, const double* px, const double* py, size_t count) {
  using V = typename DoubleVector<W>::type;
  using Bits = typename BitsVector<W>::type;
  constexpr uint64_t kMagnitude = 0x7fffffffffffffff;
  constexpr size_t kTogether = 4;
  size_t i = 0;
  for (; i + kTogether <= count; i += kTogether) {
    double x[kTogether], y[kTogether];
    for (size_t e = 0; e < kTogether; ++e) x[e] = px[i + e], y[e] = py[i + e];
    size_t a = 0;
    for (; a + W <= t.count; a += W) {
      V c, s, p;
      __builtin_memcpy(&c, t.c + a, sizeof c);
      __builtin_memcpy(&s, t.s + a, sizeof s);
      __builtin_memcpy(&p, peaks + a, sizeof p);
      for (size_t e = 0; e < kTogether; ++e) {
        const V r = reinterpret_cast<V>(reinterpret_cast<Bits>(x[e] * c + y[e] * s) & kMagnitude);
        p = p < r ? r : p;
      }
      __builtin_memcpy(peaks + a, &p, sizeof p);
    }
    for (; a < t.count; ++a)
      for (size_t e = 0; e < kTogether; ++e) {
        const double r = std::fabs(x[e] * t.c[a] + y[e] * t.s[a]);
        peaks[a] = peaks[a] < r ? r : peaks[a];
      }
  }
  for (; i < count; ++i) rotatePoint<IsaTag, W>(t, peaks, px[i], py[i]);
}

template <class IsaTag, size_t W, size_t K>
class ExactPairLanes {
 public:
  static constexpr size_t N = W * K;

  // The angles of every oscillator to come.
  void takeAngles(const RotationTable& t) { wrapTable<IsaTag, W>(t, wrapped); }

  // Lane j starts at rest as the oscillator o; its peaks go to peaks (zero
  // on entry), or nowhere when null.
  void load(size_t j, const Oscillator& o, double* peaks) {
    const size_t k = j / W, e = j % W;
    const StepMatrices& m = o.m;
    shape[j] = o;
    a11[k][e] = m.a11, a12[k][e] = m.a12, a21[k][e] = m.a21, a22[k][e] = m.a22;
    b11[k][e] = m.b11, b12[k][e] = m.b12, b21[k][e] = m.b21, b22[k][e] = m.b22;
    x1[k][e] = v1[k][e] = x2[k][e] = v2[k][e] = 0.0;
    filters[j] = PairFilter{};
    filters[j].peaks = peaks;
    rebuildFilter<IsaTag>(filters[j]);
    stored[j] = 0;
    syncTest(j);
  }

  // Lane j's oscillator has ended: the second pass, and its peaks final.
  void finish(const RotationTable& t, size_t j) {
    if (filters[j].peaks != nullptr) search(t, j, settle(j));
    filters[j].peaks = nullptr;
    stored[j] = 0;
    syncTest(j);
  }

  // Sample intervals first..last (from 1), as OscillatorLanes::advance.
  void advance(const RotationTable& t, int32_t nsub, const Ground& h1, const Ground& h2, int64_t first,
               int64_t last) {
    if (nsub < 1) return;
    table = &t;
    const int64_t n = h1.n;
    const int64_t recordLast = last < n - 1 ? last : n - 1;
    if (nsub == 1)
      recordIntervals(1, h1.g, h2.g, first, recordLast);
    else
      recordIntervals(nsub, h1.g, h2.g, first, recordLast);
    // The interval from the last sample down to zero, or dropping at once.
    if (n >= 1 && n >= first && n <= last) {
      const bool falls = h1.end == RecordEnd::fallsToZero;
      interval(nsub, falls ? h1.g[n - 1] : kZero, kZero, falls ? h2.g[n - 1] : kZero, kZero);
    }
    // Free vibration: every ground value +0.0.
    int64_t tailFirst = first > n + 1 ? first : n + 1;
    if (tailFirst < 1) tailFirst = 1;
    if (last >= tailFirst) {
      const int64_t steps = (last - tailFirst + 1) * nsub;
      for (int64_t from = 0; from < steps; from += kPrepared) {
        const int64_t count = steps - from < kPrepared ? steps - from : kPrepared;
        for (int64_t i = 0; i < count; ++i) p0[i] = p1[i] = q0[i] = q1[i] = bound[i] = kZero;
        runPrepared(count);
      }
    }
  }

 private:
  using V = typename DoubleVector<W>::type;
  using Bits = typename BitsVector<W>::type;
  static constexpr double kZero = 0.0;
  // Sub-steps whose ground values are prepared at a time.
  static constexpr int64_t kPrepared = 64;
  // Sub-steps kept per lane before those its ellipse now passes over are
  // let go.
  static constexpr size_t kStored = 2048;

  void syncTest(size_t j) {
    const size_t k = j / W, e = j % W;
    const KeepTest test = keepTestOf<IsaTag>(filters[j], shape[j]);
    qa[k][e] = test.qa, qb[k][e] = test.qb, qc[k][e] = test.qc, reach[k][e] = test.reach;
  }

  // Record intervals m0..m1, their sub-steps' grounds prepared several
  // intervals at a time (OscillatorLanes::recordIntervals).
  void recordIntervals(int32_t nsub, const double* g1, const double* g2, int64_t m0, int64_t m1) {
    const int64_t perRun = nsub <= kPrepared ? kPrepared / nsub : 0;
    if (perRun == 0) {
      for (int64_t m = m0; m <= m1; ++m) interval(nsub, g1[m - 1], g1[m], g2[m - 1], g2[m]);
      return;
    }
    for (int64_t m = m0; m <= m1; m += perRun) {
      const int64_t count = m1 - m + 1 < perRun ? m1 - m + 1 : perRun;
      for (int64_t i = 0; i < count; ++i) {
        subStepGround(nsub, g1[m - 1 + i], g1[m + i], p0 + i * nsub, p1 + i * nsub);
        subStepGround(nsub, g2[m - 1 + i], g2[m + i], q0 + i * nsub, q1 + i * nsub);
      }
      for (int64_t i = 0; i < count * nsub; ++i) bound[i] = groundBound(p0[i], p1[i], q0[i], q1[i]);
      runPrepared(count * nsub);
    }
  }

  // One interval, both grounds linear across it, in runs of kPrepared.
  void interval(int32_t nsub, double g10, double g11, double g20, double g21) {
    const double d1 = (g11 - g10) / static_cast<double>(nsub), d2 = (g21 - g20) / static_cast<double>(nsub);
    double start1 = 0.0 * d1 + g10, start2 = 0.0 * d2 + g20;
    double i = 0.0;
    int64_t count = 0;
    for (int32_t s = 0; s < nsub; ++s) {
      i += 1.0;
      p0[count] = start1, q0[count] = start2;
      p1[count] = i * d1 + g10, q1[count] = i * d2 + g20;
      start1 = p1[count], start2 = q1[count];
      bound[count] = groundBound(p0[count], p1[count], q0[count], q1[count]);
      if (++count == kPrepared) runPrepared(count), count = 0;
    }
    if (count > 0) runPrepared(count);
  }

  // The sub-steps' grounds of an interval running from g0 to g1
  // (OscillatorLanes::subStepGround, the same expressions).
  static void subStepGround(int32_t nsub, double g0, double g1, double* a0, double* a1) {
    const double da = (g1 - g0) / static_cast<double>(nsub);
    double start = 0.0 * da + g0;
    double k = 0.0;
    for (int32_t i = 0; i < nsub; ++i) {
      k += 1.0;
      a0[i] = start;
      a1[i] = k * da + g0;
      start = a1[i];
    }
  }

  // The prepared sub-steps 0..count-1, then the kept ones into the stores.
  // The lanes' state runs in locals and is written after every sub-step,
  // with its keep mask, unconditionally: no branch in the loop, and a kept
  // sub-step's start is the state written before it.
  void runPrepared(int64_t count) {
    V s1[K], w1[K], s2[K], w2[K];
    for (size_t k = 0; k < K; ++k) s1[k] = x1[k], w1[k] = v1[k], s2[k] = x2[k], w2[k] = v2[k];
    writeState(0, s1, w1, s2, w2);
    for (int64_t i = 0; i < count; ++i) subStep(i, s1, w1, s2, w2);
    for (size_t k = 0; k < K; ++k) x1[k] = s1[k], v1[k] = w1[k], x2[k] = s2[k], v2[k] = w2[k];
    storeKept(*table, count);
  }

  [[gnu::always_inline]] void writeState(int64_t at, const V* s1, const V* w1, const V* s2, const V* w2) {
    State& r = states[at];
    for (size_t k = 0; k < K; ++k) r.x1[k] = s1[k], r.v1[k] = w1[k], r.x2[k] = s2[k], r.v2[k] = w2[k];
  }

  [[gnu::always_inline]] void subStep(int64_t i, V* s1, V* w1, V* s2, V* w2) {
    const double g10 = p0[i], g11 = p1[i], g20 = q0[i], g21 = q1[i], g = bound[i];
#pragma GCC unroll 8
    for (size_t k = 0; k < K; ++k) {
      const V xn1 = ((a11[k] * s1[k] + a12[k] * w1[k]) - b11[k] * g10) - b12[k] * g11;
      const V vn1 = ((a21[k] * s1[k] + a22[k] * w1[k]) - b21[k] * g10) - b22[k] * g11;
      const V xn2 = ((a11[k] * s2[k] + a12[k] * w2[k]) - b11[k] * g20) - b12[k] * g21;
      const V vn2 = ((a21[k] * s2[k] + a22[k] * w2[k]) - b21[k] * g20) - b22[k] * g21;
      s1[k] = xn1, w1[k] = vn1, s2[k] = xn2, w2[k] = vn2;
      const V q = ((qa[k] * xn1 + qb[k] * xn2) * xn1 + qc[k] * xn2 * xn2) + reach[k] * g;
      keeps[i][k] = reinterpret_cast<Bits>(~(q < 1.0));
    }
    writeState(i + 1, s1, w1, s2, w2);
  }

  // The kept sub-steps of the run into their lanes' stores; each lane's
  // extremes raised by its new points and its test redrawn where they moved.
  void storeKept(const RotationTable& t, int64_t steps) {
    bool moved[N] = {};
    for (int64_t i = 0; i < steps; ++i) {
      const State& r = states[i + 1];
      const State& b = states[i];
      for (size_t k = 0; k < K; ++k)
        // Lanes whose oscillator has ended keep nothing (keepTestOf).
        for (unsigned bits = signBits<IsaTag, W>(reinterpret_cast<V>(keeps[i][k])); bits != 0;
             bits &= bits - 1) {
          const auto e = static_cast<size_t>(__builtin_ctz(bits));
          const size_t j = k * W + e;
          if (stored[j] == kStored) {
            // Those the lane's present ellipse passes over let go; when
            // most remain, they are searched at once.
            const size_t count = settle(j);
            if (count > kStored / 2) search(t, j, count);
          }
          const double x = r.x1[k][e], y = r.x2[k][e];
          store[j][stored[j]++] = {x,          r.v1[k][e], y,     r.v2[k][e], b.x1[k][e], b.v1[k][e],
                                   b.x2[k][e], b.v2[k][e], p0[i], p1[i],      q0[i],      q1[i]};
          if (raiseExtremes<IsaTag, W>(filters[j], x, y)) moved[j] = true;
        }
    }
    for (size_t j = 0; j < N; ++j)
      if (moved[j]) rebuildFilter<IsaTag>(filters[j]), syncTest(j);
  }

  // Lane j's ellipse redrawn from its extremes, and its store rid of the
  // sub-steps that ellipse passes over (chordReach's bound); the count kept.
  size_t settle(size_t j) {
    PairFilter& f = filters[j];
    rebuildFilter<IsaTag>(f);
    syncTest(j);
    const ChordTest test = chordTestOf<IsaTag>(f, shape[j]);
    size_t count = 0;
    for (size_t i = 0; i < stored[j]; ++i)
      if (kept<IsaTag>(test, store[j][i])) store[j][count++] = store[j][i];
    stored[j] = count;
    return count;
  }

  // The first count sub-steps of lane j's store: their ends rotated to every
  // angle and their crests sought where they may raise a peak. An end
  // inside the lane's octagon by its margin (insidePolygon, pair_lanes.h)
  // projects below the octagon's corners, which are rotated (outside it)
  // or were let go below others, so it is not rotated; its crests are
  // still sought, against the peaks of the ends outside, unless they too
  // stay inside the octagon (crestsInsideOctagon).
  void search(const RotationTable& t, size_t j, size_t count) {
    HeldCrest* held = store[j];
    const PairFilter& f = filters[j];
    const ErodedEdges edges = erodedEdgesOf<IsaTag>(f);
    const ChordReach chord = chordReach(shape[j].w, shape[j].zeta, shape[j].h);
    size_t outside = 0, near = 0;
    for (size_t i = 0; i < count; ++i) {
      const HeldCrest& c = held[i];
      if (!insidePolygon<IsaTag>(f, c.x1, c.x2)) endX[outside] = c.x1, endY[outside++] = c.x2;
      if (!crestsInsideOctagon<IsaTag>(f, edges, chord, c)) held[near++] = c;
    }
    rotateEnds<IsaTag, W>(t, filters[j].peaks, endX, endY, outside);
    seekCrestsAtEveryAngle<IsaTag, W>(t, wrapped, shape[j], held, near, filters[j].peaks);
    stored[j] = 0;
  }

  struct State {
    V x1[K], v1[K], x2[K], v2[K];
  };

  V a11[K], a12[K], a21[K], a22[K];
  V b11[K], b12[K], b21[K], b22[K];
  V x1[K], v1[K], x2[K], v2[K];
  V qa[K], qb[K], qc[K], reach[K];
  double p0[kPrepared], p1[kPrepared], q0[kPrepared], q1[kPrepared], bound[kPrepared];
  State states[kPrepared + 1];  // the run's: at its start, then after each sub-step
  Bits keeps[kPrepared][K];
  PairFilter filters[N];
  Oscillator shape[N];
  const RotationTable* table = nullptr;  // advance's, for searches of full stores
  WrappedTable<W> wrapped;               // takeAngles': the crest search's copy
  HeldCrest store[N][kStored];
  double endX[kStored], endY[kStored];  // search's ends outside the octagon
  size_t stored[N];
};

// Every angle's exact peaks of count <= N oscillators that share one
// sub-step count, each taken when its own time loop ends (runPairGroup).
template <class IsaTag, size_t W, size_t K>
void runExactPairGroup(ExactPairLanes<IsaTag, W, K>& lanes, const Ground& h1, const Ground& h2,
                       const Oscillator* osc, const size_t* members, size_t count, const RotationTable& t,
                       double* peaks) {
  constexpr size_t N = W * K;
  size_t byEnd[N];
  orderByEnd<IsaTag>(osc, members, count, byEnd);
  for (size_t j = 0; j < N; ++j) {
    const bool used = j < count;
    lanes.load(j, osc[members[used ? j : 0]], used ? peaks + members[j] * t.count : nullptr);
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

// Every angle's exact peaks of osc[0..count) into peaks (count rows of
// t.count, zero on entry), grouped as peakResponses groups.
template <class IsaTag, size_t W, size_t K>
void exactRotatedPeaks(const Ground& h1, const Ground& h2, const Oscillator* osc, size_t count,
                       const RotationTable& t, double* peaks) {
  constexpr size_t kWide = W * K;
  // On the heap: the stores are large. A plain new and delete: the kernel
  // units keep no exception handling.
  auto* lanes = new ExactPairLanes<IsaTag, W, K>;
  lanes->takeAngles(t);
  for (size_t first = 0; first < count;) {
    size_t members[kWide];
    size_t n = 0;
    for (size_t i = first; i < count && n < kWide && osc[i].nsub == osc[first].nsub; ++i) members[n++] = i;
    runExactPairGroup<IsaTag, W, K>(*lanes, h1, h2, osc, members, n, t, peaks);
    first += n;
  }
  delete lanes;
}

}  // namespace kernels
