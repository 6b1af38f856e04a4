// The limit the oscillator kernels are measured against: the recurrence and
// the signed peak over 16 interleaved oscillators, one step per sample, with
// no sub-steps, no tail and no grouping. Instantiated per instruction set
// with a tag of the unit's unnamed namespace, like the kernels.
#pragma once

#include <cmath>
#include <cstddef>

namespace bench {

inline constexpr size_t kBareLanes = 16;

struct BareLanes {
  alignas(64) double a11[kBareLanes], a12[kBareLanes], a21[kBareLanes], a22[kBareLanes];
  alignas(64) double b11[kBareLanes], b12[kBareLanes], b21[kBareLanes], b22[kBareLanes];
  alignas(64) double x[kBareLanes], v[kBareLanes], peak[kBareLanes];
};

// Steps every lane over the intervals of g[0..n).
template <class IsaTag>
void bareRecurrence(BareLanes& s, const double* g, size_t n) {
  for (size_t i = 1; i < n; ++i) {
    const double a0 = g[i - 1], a1 = g[i];
    for (size_t j = 0; j < kBareLanes; ++j) {
      const double xn = ((s.a11[j] * s.x[j] + s.a12[j] * s.v[j]) - s.b11[j] * a0) - s.b12[j] * a1;
      const double vn = ((s.a21[j] * s.x[j] + s.a22[j] * s.v[j]) - s.b21[j] * a0) - s.b22[j] * a1;
      s.peak[j] = std::fabs(xn) > std::fabs(s.peak[j]) ? xn : s.peak[j];
      s.x[j] = xn;
      s.v[j] = vn;
    }
  }
}

using BareKernel = void (*)(BareLanes&, const double*, size_t);

// Constant data of the instruction-set units (see kernels/kernel_set.h).
extern const BareKernel kBareAvx2;
extern const BareKernel kBareAvx512;  // only where the compiler builds AVX-512

}  // namespace bench
