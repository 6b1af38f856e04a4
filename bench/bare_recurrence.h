// The limit the oscillator kernels are measured against: the recurrence and
// the signed peak over 16 interleaved oscillators, one step per sample, with
// no sub-steps, no tail and no grouping. The state is held in the compiler's
// generic vectors of the widest width the unit is built for, so that it can
// stay in registers. Instantiated per instruction set with a tag of the
// unit's unnamed namespace, like the kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/vectors.h"

namespace bench {

inline constexpr size_t kBareLanes = 16;

struct BareLanes {
  alignas(64) double a11[kBareLanes], a12[kBareLanes], a21[kBareLanes], a22[kBareLanes];
  alignas(64) double b11[kBareLanes], b12[kBareLanes], b21[kBareLanes], b22[kBareLanes];
  alignas(64) double x[kBareLanes], v[kBareLanes], peak[kBareLanes];
};

// Steps every lane over the intervals of g[0..n), W doubles per vector.
template <class IsaTag, size_t W>
void bareRecurrence(BareLanes& s, const double* g, size_t n) {
  using V = typename kernels::DoubleVector<W>::type;
  using Bits = typename kernels::BitsVector<W>::type;
  constexpr size_t K = kBareLanes / W;
  constexpr uint64_t kMagnitudeBits = 0x7fffffffffffffff;
  auto magnitude = [](V y) { return reinterpret_cast<V>(reinterpret_cast<Bits>(y) & kMagnitudeBits); };
  V a11[K], a12[K], a21[K], a22[K], b11[K], b12[K], b21[K], b22[K], x[K], v[K], peak[K];
  for (size_t j = 0; j < kBareLanes; ++j) {
    const size_t k = j / W, e = j % W;
    a11[k][e] = s.a11[j], a12[k][e] = s.a12[j], a21[k][e] = s.a21[j], a22[k][e] = s.a22[j];
    b11[k][e] = s.b11[j], b12[k][e] = s.b12[j], b21[k][e] = s.b21[j], b22[k][e] = s.b22[j];
    x[k][e] = s.x[j], v[k][e] = s.v[j], peak[k][e] = s.peak[j];
  }
  for (size_t i = 1; i < n; ++i) {
    const double a0 = g[i - 1], a1 = g[i];
#pragma GCC unroll 8
    for (size_t k = 0; k < K; ++k) {
      const V xn = ((a11[k] * x[k] + a12[k] * v[k]) - b11[k] * a0) - b12[k] * a1;
      const V vn = ((a21[k] * x[k] + a22[k] * v[k]) - b21[k] * a0) - b22[k] * a1;
      peak[k] = magnitude(xn) > magnitude(peak[k]) ? xn : peak[k];
      x[k] = xn;
      v[k] = vn;
    }
  }
  for (size_t j = 0; j < kBareLanes; ++j)
    s.x[j] = x[j / W][j % W], s.v[j] = v[j / W][j % W], s.peak[j] = peak[j / W][j % W];
}

using BareKernel = void (*)(BareLanes&, const double*, size_t);

// Constant data of the instruction-set units (see kernels/kernel_set.h).
extern const BareKernel kBareAvx2;
extern const BareKernel kBareAvx512;  // only where the compiler builds AVX-512

}  // namespace bench
