// Oscillators integrated side by side, one per lane, over one ground motion.
//
// The recurrence is a chain of dependent operations, so one oscillator alone
// leaves the processor waiting; independent lanes fill those waits. Every lane
// evaluates exactly the expressions of a lone oscillator, in the same order,
// so its result does not depend on its neighbours, on the lane count or on
// the instruction set the unit is compiled for. The arithmetic is plain
// double: the units that include this header are compiled without
// contraction into fused multiply-adds.
//
// Each instruction-set unit instantiates these templates with a tag type of
// its own unnamed namespace, so every instantiation has internal linkage and
// never merges with one compiled for another instruction set.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernels/crest.h"
#include "kernels/oscillator.h"
#include "kernels/vectors.h"

namespace kernels {

// Ground acceleration after the record: the oscillator vibrates freely.
inline constexpr double kNoGround = 0.0;

// K vectors of W doubles each: N = W K oscillators in flight. The vectors
// are the compiler's generic vector types, whose operations act on each
// element exactly as the scalar operation would.
template <class IsaTag, size_t W, size_t K, PeakDetail kDetail>
class OscillatorLanes {
 public:
  static constexpr size_t N = W * K;

  // Lane j starts at rest as the oscillator o.
  void load(size_t j, const Oscillator& o) {
    const size_t k = j / W, e = j % W;
    const StepMatrices& m = o.m;
    a11[k][e] = m.a11, a12[k][e] = m.a12, a21[k][e] = m.a21, a22[k][e] = m.a22;
    b11[k][e] = m.b11, b12[k][e] = m.b12, b21[k][e] = m.b21, b22[k][e] = m.b22;
    x[k][e] = 0.0, v[k][e] = 0.0, peak[k][e] = 0.0, at[k][e] = 0.0;
    if constexpr (kBetween) {
      shape[j] = o, crest[j] = Crest{0.0, 0.0}, crestStep[j] = 0.0, heldCount[j] = 0;
      const CrestReach r = crestReach(o.w, o.zeta, o.h);
      if (j == 0) reachScale = 0.0, reachShift = 0.0;
      reachScale = std::fmax(reachScale, r.scale), reachShift = std::fmax(reachShift, r.scale * r.shift);
    }
  }

  Peak peakOf(size_t j) {
    const size_t k = j / W, e = j % W;
    if constexpr (kBetween) {
      searchHeld(j, 0);
      if (std::fabs(crest[j].value) > std::fabs(peak[k][e]))
        return {crest[j].value, static_cast<int64_t>(crestStep[j]), crest[j].before};
    }
    return {peak[k][e], kTrackStep ? static_cast<int64_t>(at[k][e]) : 0};
  }

  // Advances the lanes over sample intervals first..last (from 1; interval m
  // runs from sample m to sample m + 1).
  //
  // The intervals are split where the ground acceleration changes character
  // (record, the interval falling to zero, the zero tail) so that no sample is
  // looked up or compared inside the sub-step loops. Every part evaluates the
  // same expressions, so the result does not depend on the split.
  void advance(int32_t nsub, const Ground& ground, int64_t first, int64_t last) {
    if (nsub < 1) return;  // no sub-steps: the lanes stay at rest
    const double* g = ground.g;
    const int64_t n = ground.n;
    // Intervals inside the record: both ends are samples. One sub-step per
    // interval is the common case; with the count known the sub-step loop
    // disappears (same expressions, k = 1).
    const int64_t recordLast = last < n - 1 ? last : n - 1;
    if (nsub == 1)
      recordIntervals(1, g, first, recordLast);
    else
      recordIntervals(nsub, g, first, recordLast);

    // The interval from the last sample down to zero. Dropping at once, both
    // its ends are zero and it runs as free vibration.
    if (n >= 1 && n >= first && n <= last) {
      const double from = ground.end == RecordEnd::fallsToZero ? g[n - 1] : kNoGround;
      interval(nsub, from, kNoGround, stepsBefore(n, nsub));
    }

    // Free vibration. Both ends are zero, so da = +0.0 and every sub-step sees
    // a0 = a1 = +0.0 exactly: the intervals flatten into one run of sub-steps.
    int64_t tailFirst = first > n + 1 ? first : n + 1;
    if (tailFirst < 1) tailFirst = 1;
    if (last >= tailFirst) {
      const int64_t steps = (last - tailFirst + 1) * nsub;
      const double base = stepsBefore(tailFirst, nsub);
      if constexpr (kBetween) {
        // In runs of at most kPrepared, the turns noted seen to after each.
        for (int64_t from = 1; from <= steps; from += kPrepared) {
          const int64_t to = steps - from < kPrepared - 1 ? steps : from + kPrepared - 1;
          for (int64_t i = from; i <= to; ++i) subStep(kNoGround, kNoGround, base + static_cast<double>(i));
          holdTurns();
        }
      } else {
        for (int64_t i = 1; i <= steps; ++i) subStep(kNoGround, kNoGround, base + static_cast<double>(i));
      }
    }
  }

 private:
  using V = typename DoubleVector<W>::type;
  using Bits = typename BitsVector<W>::type;
  static constexpr bool kBetween = kDetail == PeakDetail::betweenSubSteps;
  static constexpr bool kTrackStep = kDetail != PeakDetail::value;

  // Sub-steps taken before interval m; exact in double far beyond any record.
  static double stepsBefore(int64_t m, int32_t nsub) { return static_cast<double>((m - 1) * nsub); }

  // |x| element by element: the sign bit cleared, as fabs does.
  static V magnitude(V y) { return reinterpret_cast<V>(reinterpret_cast<Bits>(y) & kMagnitudeBits); }

  // Sub-steps whose ground values are prepared at a time.
  static constexpr int64_t kPrepared = 64;

  // Record intervals m0..m1. The ground values of their sub-steps are
  // prepared for several intervals at a time, apart from the lanes, then
  // stepped through; an interval of more sub-steps than fit runs alone.
  void recordIntervals(int32_t nsub, const double* g, int64_t m0, int64_t m1) {
    const int64_t perRun = nsub <= kPrepared ? kPrepared / nsub : 0;
    if (perRun == 0) {
      for (int64_t m = m0; m <= m1; ++m) interval(nsub, g[m - 1], g[m], stepsBefore(m, nsub));
      return;
    }
    double a0[kPrepared], a1[kPrepared];
    for (int64_t m = m0; m <= m1; m += perRun) {
      const int64_t count = m1 - m + 1 < perRun ? m1 - m + 1 : perRun;
      for (int64_t i = 0; i < count; ++i)
        subStepGround(nsub, g[m - 1 + i], g[m + i], a0 + i * nsub, a1 + i * nsub);
      const double base = stepsBefore(m, nsub);
      for (int64_t j = 0; j < count * nsub; ++j) subStep(a0[j], a1[j], base + static_cast<double>(j + 1));
      if constexpr (kBetween) holdTurns();
    }
  }

  // The ground acceleration at both ends of each sub-step of an interval that
  // runs linearly from g0 to g1: sub-step k runs from (k - 1) da + g0 to
  // k da + g0. The start of one sub-step is the same expression as the end of
  // the one before, so it is carried over; k counts in double, exactly.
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

  // One sample interval in which the ground acceleration runs linearly from
  // g0 to g1, its sub-steps' ground computed as they are taken.
  void interval(int32_t nsub, double g0, double g1, double base) {
    const double da = (g1 - g0) / static_cast<double>(nsub);
    double a0 = 0.0 * da + g0;
    double k = 0.0;
    for (int32_t i = 1; i <= nsub; ++i) {
      k += 1.0;
      const double a1 = k * da + g0;
      subStep(a0, a1, base + k);
      a0 = a1;
      if constexpr (kBetween)
        if (i % kPrepared == 0) holdTurns();
    }
    if constexpr (kBetween) holdTurns();
  }

  // Inlined into the loops, which keep the lanes' state in registers.
  [[gnu::always_inline]] void subStep(double a0, double a1, [[maybe_unused]] double step) {
    [[maybe_unused]] V anyTurn = V{} + 1.0;
    [[maybe_unused]] V turned[K];
    // The group's largest crestReach factors: a bound for every lane.
    [[maybe_unused]] const double ground = std::fabs(a0) > std::fabs(a1) ? std::fabs(a0) : std::fabs(a1);
    [[maybe_unused]] const double groupScale = reachScale, groupShift = reachShift * ground;
#pragma GCC unroll 8
    for (size_t k = 0; k < K; ++k) {
      const V xn = ((a11[k] * x[k] + a12[k] * v[k]) - b11[k] * a0) - b12[k] * a1;
      const V vn = ((a21[k] * x[k] + a22[k] * v[k]) - b21[k] * a0) - b22[k] * a1;
      // The peak keeps its sign; a tie keeps the earlier one.
      const V mag = magnitude(xn), top = magnitude(peak[k]);
      const auto higher = mag > top;
      peak[k] = higher ? xn : peak[k];
      if constexpr (kTrackStep) at[k] = higher ? V{} + step : at[k];
      if constexpr (kBetween) {
        // Negative where the velocity changes sign and the crest may reach
        // the peak (crest.h; had |xn| raised the peak, it is near it): a
        // product and a difference rather than comparisons, so that the
        // lanes fold into one test per sub-step.
        const V margin = top - (mag * groupScale + groupShift);
        const V product = v[k] * vn;
        turned[k] = margin > product ? margin : product;
        anyTurn = anyTurn < turned[k] ? anyTurn : turned[k];
      }
      x[k] = xn;
      v[k] = vn;
    }
    // Noted, not searched here: a call in the loops would keep the lanes'
    // state in memory rather than in registers.
    if constexpr (kBetween)
      if (anySignBit<IsaTag, W>(anyTurn)) {
        const int c = turns.count++;
        for (size_t k = 0; k < K; ++k)
          turns.turned[c][k] = turned[k], turns.x[c][k] = x[k], turns.v[c][k] = v[k];
        turns.a0[c] = a0, turns.a1[c] = a1, turns.step[c] = step;
      }
  }

  // A sub-step to search for its crest: its end state and ground, and the
  // bound on its crest (crest.h).
  struct Held {
    double x, v, a0, a1, step, bound;
  };
  // Sub-steps held per lane: most are passed by the peak before the lane
  // ends and need no search.
  static constexpr size_t kHeld = 16;

  // Sub-steps whose velocity turned in some lane, noted as they end: at most
  // kPrepared between two calls of holdTurns.
  struct Turns {
    V turned[kPrepared][K], x[kPrepared][K], v[kPrepared][K];
    double a0[kPrepared], a1[kPrepared], step[kPrepared];
    int count = 0;
  };

  // The lanes flagged in the sub-steps noted are held.
  void holdTurns() {
    for (int c = 0; c < turns.count; ++c) {
      const double a0 = turns.a0[c], a1 = turns.a1[c];
      const double ground = std::fabs(a0) > std::fabs(a1) ? std::fabs(a0) : std::fabs(a1);
      for (size_t k = 0; k < K; ++k)
        for (size_t e = 0; e < W; ++e) {
          if (!(turns.turned[c][k][e] < 0.0)) continue;
          const size_t j = k * W + e;
          if (heldCount[j] == kHeld) searchHeld(j, kHeld / 2);
          const double xe = turns.x[c][k][e];
          const double bound = std::fabs(xe) * reachScale + reachShift * ground;
          held[j][heldCount[j]++] = {xe, turns.v[c][k][e], a0, a1, turns.step[c], bound};
        }
    }
    turns.count = 0;
  }

  // Lets go of lane j's held sub-steps whose bound the peak has passed; when
  // more than `keep` remain, searches them.
  void searchHeld(size_t j, size_t keep) {
    const double reached = std::fmax(std::fabs(peak[j / W][j % W]), std::fabs(crest[j].value));
    size_t kept = 0;
    for (size_t i = 0; i < heldCount[j]; ++i)
      if (held[j][i].bound > reached) held[j][kept++] = held[j][i];
    heldCount[j] = kept;
    if (kept <= keep) return;
    const Oscillator& o = shape[j];
    for (size_t i = 0; i < kept; ++i) {
      const Held& h = held[j][i];
      const Crest c = crestBefore<IsaTag>(o.w, o.zeta, o.h, h.x, h.v, h.a0, h.a1);
      if (std::fabs(c.value) > std::fabs(crest[j].value)) crest[j] = c, crestStep[j] = h.step;
    }
    heldCount[j] = 0;
  }

  static constexpr uint64_t kMagnitudeBits = 0x7fffffffffffffff;

  V a11[K], a12[K], a21[K], a22[K];
  V b11[K], b12[K], b21[K], b22[K];
  V x[K], v[K], peak[K], at[K];
  // betweenSubSteps: each lane's oscillator and the highest crest found
  // between sub-steps, in the sub-step crestStep.
  struct Empty {};
  // The largest crestReach factors of the lanes (shift times scale).
  double reachScale = 0.0, reachShift = 0.0;
  using Shapes = std::conditional_t<kBetween, Oscillator[N], Empty>;
  using Crests = std::conditional_t<kBetween, Crest[N], Empty>;
  using Steps = std::conditional_t<kBetween, double[N], Empty>;
  using Noted = std::conditional_t<kBetween, Turns, Empty>;
  Noted turns;
  using Helds = std::conditional_t<kBetween, Held[N][kHeld], Empty>;
  using Counts = std::conditional_t<kBetween, size_t[N], Empty>;
  Shapes shape;
  Crests crest;
  Steps crestStep;
  Helds held;
  Counts heldCount;
};

// Peaks of count <= N oscillators that share one sub-step count. All lanes
// run together until the shortest time loop ends; each oscillator's peak is
// taken when its own loop ends, while the others run on. Lanes beyond count
// repeat the first oscillator and are never read.
template <class IsaTag, size_t W, size_t K, PeakDetail kDetail>
void runLaneGroup(const Ground& ground, const Oscillator* osc, const size_t* members, size_t count,
                  Peak* peaks) {
  constexpr size_t N = W * K;
  // Members by the end of their time loops.
  size_t byEnd[N];
  orderByEnd<IsaTag>(osc, members, count, byEnd);
  OscillatorLanes<IsaTag, W, K, kDetail> lanes;
  for (size_t j = 0; j < N; ++j) lanes.load(j, osc[members[j < count ? j : 0]]);
  const int32_t nsub = osc[members[0]].nsub;
  int64_t done = 0;
  for (size_t r = 0; r < count; ++r) {
    const size_t j = byEnd[r];
    const int64_t end = osc[members[j]].intervals;
    if (end > done) {
      lanes.advance(nsub, ground, done + 1, end);
      done = end;
    }
    peaks[members[j]] = lanes.peakOf(j);
  }
}

// A group of count oscillators on the fewest vectors of W lanes that hold
// it, at most K.
template <class IsaTag, size_t W, size_t K, PeakDetail kDetail>
void runOnFewestVectors(const Ground& ground, const Oscillator* osc, const size_t* members, size_t count,
                        Peak* peaks) {
  if constexpr (K > 1) {
    if (count <= W * (K - 1))
      return runOnFewestVectors<IsaTag, W, K - 1, kDetail>(ground, osc, members, count, peaks);
  }
  runLaneGroup<IsaTag, W, K, kDetail>(ground, osc, members, count, peaks);
}

// Peaks of osc[0..count) into peaks[0..count). Oscillators are taken in
// order, up to W K at a time while they share a sub-step count, each group
// on as few vectors as hold it. Callers that want full groups order the
// oscillators by sub-step count and time-loop length first.
template <class IsaTag, size_t W, size_t K>
void peakResponses(const Ground& ground, const Oscillator* osc, size_t count, Peak* peaks,
                   PeakDetail detail) {
  constexpr size_t kWide = W * K;
  for (size_t first = 0; first < count;) {
    size_t members[kWide];
    size_t n = 0;
    for (size_t i = first; i < count && n < kWide && osc[i].nsub == osc[first].nsub; ++i) members[n++] = i;
    if (detail == PeakDetail::betweenSubSteps)
      runOnFewestVectors<IsaTag, W, K, PeakDetail::betweenSubSteps>(ground, osc, members, n, peaks);
    else if (detail == PeakDetail::valueAndStep)
      runOnFewestVectors<IsaTag, W, K, PeakDetail::valueAndStep>(ground, osc, members, n, peaks);
    else
      runOnFewestVectors<IsaTag, W, K, PeakDetail::value>(ground, osc, members, n, peaks);
    first += n;
  }
}

}  // namespace kernels
