// Sums of sinusoids, several advanced side by side, one per lane.
//
// Each sinusoid steps its angle by the angle-addition recurrence
//   s' = s ct + c st,  c' = c ct - s st
// (both from the old s and c), a chain of dependent operations per sinusoid;
// independent lanes fill the waits. The products a s of a block of samples
// are kept per lane, then added to the samples one sinusoid after the other,
// so that every sample receives its terms in the order of the sinusoids and
// the sum rounds exactly as when they are added one sinusoid at a time.
//
// Each instruction-set unit instantiates these templates with a tag type of
// its own unnamed namespace (see oscillator_lanes.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/oscillator.h"
#include "kernels/vectors.h"

namespace kernels {

// Samples whose products are held at a time.
inline constexpr size_t kHeldSamples = 32;

// Adds the products of the first count lanes held in rows[0..M) to
// out[0..M), lane by lane, so that each sample takes its terms in lane order.
// The M samples' sums are M / W vectors, each an independent chain.
template <class IsaTag, size_t W, size_t N, size_t M>
void addHeld(double* out, const double (*rows)[N], size_t count) {
  using V = typename DoubleVector<W>::type;
  constexpr size_t C = M / W;
  V t[C];
  std::memcpy(t, out, sizeof t);
  for (size_t j = 0; j < count; ++j) {
#pragma GCC unroll 8
    for (size_t v = 0; v < C; ++v) {
      V term;
#pragma GCC unroll 8
      for (size_t u = 0; u < W; ++u) term[u] = rows[v * W + u][j];
      t[v] = term + t[v];
    }
  }
  std::memcpy(out, t, sizeof t);
}

// Adds count <= W K sinusoids to out[0..n): sample 0 receives a s of the
// start angle, sample i the value after i steps. K vectors of W doubles each
// hold the sinusoids; the vectors are the compiler's generic vector types,
// whose operations act on each element exactly as the scalar operation would.
template <class IsaTag, size_t W, size_t K, size_t S>
void addSinusoidGroup(double* out, size_t n, const Sinusoid* w, size_t count) {
  using V = typename DoubleVector<W>::type;
  constexpr size_t N = W * K;
  V a[K], s[K], c[K], st[K], ct[K];
  // Idle lanes repeat the first sinusoid; their products are never added.
  for (size_t j = 0; j < N; ++j) {
    const Sinusoid& x = w[j < count ? j : 0];
    const size_t k = j / W, e = j % W;
    a[k][e] = x.a, s[k][e] = x.s, c[k][e] = x.c, st[k][e] = x.st, ct[k][e] = x.ct;
  }
  alignas(64) double held[kHeldSamples][N];
  for (size_t start = 0; start < n; start += kHeldSamples) {
    const size_t len = n - start < kHeldSamples ? n - start : kHeldSamples;
    for (size_t i = 0; i < len; ++i) {
      if (start + i > 0) {
#pragma GCC unroll 8
        for (size_t k = 0; k < K; ++k) {
          const V sNew = s[k] * ct[k] + c[k] * st[k];
          c[k] = c[k] * ct[k] - s[k] * st[k];
          s[k] = sNew;
        }
      }
#pragma GCC unroll 8
      for (size_t k = 0; k < K; ++k) {
        const V p = a[k] * s[k];
        std::memcpy(&held[i][k * W], &p, sizeof p);
      }
    }
    size_t i = 0;
    for (; i + S <= len; i += S) addHeld<IsaTag, W, N, S>(out + start + i, held + i, count);
    for (; i < len; ++i) addHeld<IsaTag, 1, N, 1>(out + start + i, held + i, count);
  }
}

// A group of count sinusoids on the fewest vectors of W lanes that hold it,
// at most K.
template <class IsaTag, size_t W, size_t K, size_t S>
void addOnFewestVectors(double* out, size_t n, const Sinusoid* w, size_t count) {
  if constexpr (K > 1) {
    if (count <= W * (K - 1)) return addOnFewestVectors<IsaTag, W, K - 1, S>(out, n, w, count);
  }
  addSinusoidGroup<IsaTag, W, K, S>(out, n, w, count);
}

// Adds w[0..count) to out[0..n) in that order, up to W K at a time.
template <class IsaTag, size_t W, size_t K, size_t S>
void addSinusoids(double* out, size_t n, const Sinusoid* w, size_t count) {
  constexpr size_t kWide = W * K;
  for (size_t first = 0; first < count; first += kWide) {
    const size_t left = count - first;
    addOnFewestVectors<IsaTag, W, K, S>(out, n, w + first, left < kWide ? left : kWide);
  }
}

}  // namespace kernels
