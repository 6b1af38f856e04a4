// crestBefore for W sub-steps of one oscillator side by side, one per lane:
// each lane evaluates crestBefore's expressions in its order, the iteration
// of a lane that has settled held where crestBefore would stop, so that
// every crest equals crestBefore's bit for bit. A pair's crests at several
// angles of one oscillator thus share one pass of the series and the
// safeguarded Newton iteration (crest.h).
#pragma once

#include <cmath>
#include <cstddef>

#include "kernels/crest.h"
#include "kernels/vectors.h"

namespace kernels {

// The crest values (with their signs) of the sub-steps ending in (x1[e],
// v1[e]) under grounds a0[e] to a1[e], e < W, into out.
template <class IsaTag, size_t W>
void crestsBefore(double w, double zeta, double h, const double* x1, const double* v1, const double* a0,
                  const double* a1, double* out) {
  using V = typename DoubleVector<W>::type;
  using M = decltype(V{} < V{});
  V x, v, g0, g1;
  __builtin_memcpy(&x, x1, sizeof x);
  __builtin_memcpy(&v, v1, sizeof v);
  __builtin_memcpy(&g0, a0, sizeof g0);
  __builtin_memcpy(&g1, a1, sizeof g1);
  const CrestSeries<IsaTag, V> series(w, zeta, h, x, v, g0, g1);
  V lo = V{} - h, hi = V{} + 0.0;
  const M endRising = v > 0.0;
  const V middle = V{} + -0.5 * h;
  V s = series.c[2] != 0.0 ? -v / (2.0 * series.c[2]) : middle;
  s = ((s > lo) & (s < hi)) ? s : middle;
  M active = M{} - 1;  // every bit set
  constexpr int kMaxIterations = 40;
  for (int i = 0; i < kMaxIterations; ++i) {
    const V vs = series.velocity(s);
    active &= vs != 0.0;
    const M rising = (vs > 0.0) == endRising;
    hi = (active & rising) ? s : hi;
    lo = (active & ~rising) ? s : lo;
    const V as = series.acceleration(s);
    const V halfway = 0.5 * (lo + hi);
    V next = as != 0.0 ? s - vs / as : halfway;
    next = ((next > lo) & (next < hi)) ? next : halfway;
    const V step = next - s;
    const M settled = (step < 0.0 ? -step : step) <= 1e-8 * h;
    s = active ? next : s;
    active &= ~settled;
    bool any = false;
    for (size_t e = 0; e < W; ++e) any = any || active[e] != 0;
    if (!any) break;
  }
  const V r = series.displacement(s);
  __builtin_memcpy(out, &r, sizeof r);
}

}  // namespace kernels
