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

#include "kernels/oscillator.h"

namespace kernels {

template <class IsaTag, size_t N>
class SinusoidLanes {
 public:
  // Samples whose products are held at a time.
  static constexpr size_t kBlock = 32;

  void load(size_t j, const Sinusoid& w) { a[j] = w.a, s[j] = w.s, c[j] = w.c, st[j] = w.st, ct[j] = w.ct; }

  void step() {
#pragma GCC unroll 1
    for (size_t j = 0; j < N; ++j) {
      const double sNew = s[j] * ct[j] + c[j] * st[j];
      c[j] = c[j] * ct[j] - s[j] * st[j];
      s[j] = sNew;
    }
  }

  // The products of the current angles as column i of the block.
  void hold(size_t i) {
#pragma GCC unroll 1
    for (size_t j = 0; j < N; ++j) block[j][i] = a[j] * s[j];
  }

  // Adds the first count lanes' columns 0..len to out[0..len), lane by lane.
  void addTo(double* out, size_t len, size_t count) const {
    for (size_t j = 0; j < count; ++j)
      for (size_t i = 0; i < len; ++i) out[i] = block[j][i] + out[i];
  }

 private:
  alignas(64) double a[N], s[N], c[N], st[N], ct[N];
  alignas(64) double block[N][kBlock];
};

// Adds count <= N sinusoids to out[0..n): sample 0 receives a s of the
// start angle, sample i the value after i steps.
template <class IsaTag, size_t N>
void addSinusoidGroup(double* out, size_t n, const Sinusoid* w, size_t count) {
  using Lanes = SinusoidLanes<IsaTag, N>;
  Lanes lanes;
  // Idle lanes repeat the first sinusoid; their products are never added.
  for (size_t j = 0; j < N; ++j) lanes.load(j, w[j < count ? j : 0]);
  for (size_t start = 0; start < n; start += Lanes::kBlock) {
    const size_t len = n - start < Lanes::kBlock ? n - start : Lanes::kBlock;
    for (size_t i = 0; i < len; ++i) {
      if (start + i > 0) lanes.step();
      lanes.hold(i);
    }
    lanes.addTo(out + start, len, count);
  }
}

// Adds w[0..count) to out[0..n) in that order, up to kWide at a time; a last
// group of at most kNarrow runs on fewer lanes.
template <class IsaTag, size_t kWide, size_t kNarrow>
void addSinusoids(double* out, size_t n, const Sinusoid* w, size_t count) {
  for (size_t first = 0; first < count; first += kWide) {
    const size_t left = count - first;
    if (left <= kNarrow)
      addSinusoidGroup<IsaTag, kNarrow>(out, n, w + first, left);
    else
      addSinusoidGroup<IsaTag, kWide>(out, n, w + first, left < kWide ? left : kWide);
  }
}

}  // namespace kernels
