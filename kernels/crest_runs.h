// The crest search of every angle (raiseByCrests's, pair_lanes.h) with the
// angles of a sub-step's turning run tested W at a time: the ends' chord
// bound against the angle's peak and the rotated velocity's change of sign,
// each lane the scalar test's expressions. A crest is passed over only where
// that bound stays below the angle's peak so far, as in raiseByCrests (the
// peaks read for a vector before its crests are sought: more crests may be
// sought, never one that could raise a peak skipped), so every peak is
// raiseByCrests's bit for bit.
//
// A run wraps past the last angle; the table and the peaks are read from
// copies laid out twice over (angle a at a and a + count), so that W angles
// from any start of a run are contiguous.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "kernels/crest.h"
#include "kernels/crest_lanes.h"
#include "kernels/oscillator.h"
#include "kernels/pair_lanes.h"
#include "kernels/turning_angles.h"
#include "kernels/vectors.h"

namespace kernels {

// Angles the wrapped copies hold; tables with more take raiseByCrests.
inline constexpr size_t kWrappedAngles = 256;

// cos and sin of angle a % count at a, a < 2 count, and the W after.
template <size_t W>
struct WrappedTable {
  double c[2 * kWrappedAngles + W], s[2 * kWrappedAngles + W];
  size_t count = 0;  // 0: the table is too large to wrap
};

template <class IsaTag, size_t W>
void wrapTable(const RotationTable& t, WrappedTable<W>& w) {
  w.count = t.count <= kWrappedAngles ? t.count : 0;
  for (size_t a = 0; w.count > 0 && a < 2 * w.count + W; ++a)
    w.c[a] = t.c[a % w.count], w.s[a] = t.s[a % w.count];
}

template <class IsaTag, size_t W>
void seekCrestsAtEveryAngle(const RotationTable& t, const WrappedTable<W>& w, const Oscillator& o,
                            const HeldCrest* held, size_t count, double* peaks) {
  if (w.count == 0 || w.count != t.count) return raiseByCrests<IsaTag, W>(t, o, held, count, peaks, false);
  using V = typename DoubleVector<W>::type;
  using Bits = typename BitsVector<W>::type;
  constexpr uint64_t kMagnitude = 0x7fffffffffffffff;
  const size_t n = w.count;
  const ChordReach chord = chordReach(o.w, o.zeta, o.h);
  double wrapped[2 * kWrappedAngles + W];
  for (size_t a = 0; a < 2 * n + W; a += n)
    for (size_t b = 0; b < n && a + b < 2 * n + W; ++b) wrapped[a + b] = peaks[b];
  const auto raise = [&](size_t a, double value) {
    for (size_t b = a; b < 2 * n + W; b += n) wrapped[b] = wrapped[b] < value ? value : wrapped[b];
  };
  double qx[W], qv[W], q0[W], q1[W], crest[W];
  size_t qa[W], queued = 0;
  const auto seek = [&] {
    for (size_t e = queued; e < W; ++e) qx[e] = qx[0], qv[e] = qv[0], q0[e] = q0[0], q1[e] = q1[0];
    crestsBefore<IsaTag, W>(o.w, o.zeta, o.h, qx, qv, q0, q1, crest);
    for (size_t e = 0; e < queued; ++e) raise(qa[e], std::fabs(crest[e]));
    queued = 0;
  };
  double lastX = 0.0, lastY = 0.0, lastDirection = 0.0;  // the velocity last seen, and its direction
  for (size_t i = 0; i < count; ++i) {
    const HeldCrest& c = held[i];
    // raiseByCrests's terms of the bound.
    const double slack = rotationSlack<IsaTag>(c);
    const double spread = chordSpread<IsaTag>(chord, c);
    if ((c.u1 == 0.0 && c.u2 == 0.0) || (c.v1 == 0.0 && c.v2 == 0.0)) continue;
    const double pu = c.u1 == lastX && c.u2 == lastY ? lastDirection : roughAtan2<IsaTag>(c.u2, c.u1);
    const double pv = roughAtan2<IsaTag>(c.v2, c.v1);
    lastX = c.v1, lastY = c.v2, lastDirection = pv;
    const AngleRun run = turningAnglesBetween<IsaTag>(t.step, n, pu, pv);
    const auto angles = static_cast<long>(n);
    const auto first = static_cast<size_t>((run.first % angles + angles) % angles);
    for (size_t k = 0; k < run.count; k += W) {
      const size_t a = first + k;
      V cv, sv, p;
      __builtin_memcpy(&cv, w.c + a, sizeof cv);
      __builtin_memcpy(&sv, w.s + a, sizeof sv);
      __builtin_memcpy(&p, wrapped + a, sizeof p);
      const V x = c.x1 * cv + c.x2 * sv, y = c.y1 * cv + c.y2 * sv;
      const V ax = reinterpret_cast<V>(reinterpret_cast<Bits>(x) & kMagnitude);
      const V ay = reinterpret_cast<V>(reinterpret_cast<Bits>(y) & kMagnitude);
      const V ends = (ax > ay ? ax : ay) + slack;
      const V u = c.u1 * cv + c.u2 * sv, v = c.v1 * cv + c.v2 * sv;
      const Bits sought = reinterpret_cast<Bits>(p - (ends + spread) * chord.scale < 0.0) &
                          reinterpret_cast<Bits>(u * v < 0.0);
      unsigned bits = signBits<IsaTag, W>(reinterpret_cast<V>(sought));
      if (run.count - k < W) bits &= (1u << (run.count - k)) - 1u;
      for (; bits != 0; bits &= bits - 1) {
        const auto e = static_cast<size_t>(__builtin_ctz(bits));
        const size_t at = a + e < n ? a + e : a + e - n;
        qx[queued] = x[e], qv[queued] = v[e];
        q0[queued] = c.p0 * t.c[at] + c.q0 * t.s[at], q1[queued] = c.p1 * t.c[at] + c.q1 * t.s[at];
        qa[queued++] = at;
        if (queued == W) seek();
      }
    }
  }
  if (queued > 0) seek();
  for (size_t a = 0; a < n; ++a) peaks[a] = wrapped[a];
}

}  // namespace kernels
