// Dot products, several formed side by side, each summed in one fixed order.
//
// The order is that of Eigen 3.4's vectorised sum of products over an
// unaligned map with 2-double packets, which the matcher's entries were
// formed with before and which they keep: the products p[k] = a[k] b[k] are
// summed in four partial sums by k mod 4 (each started from its first
// product, not from zero), those folded as (s0 + s2, s1 + s3), the pair at
// k = 4 floor(n / 4) added to them where n mod 4 >= 2, the two added, and
// an odd last product added last; fewer than four products are summed from
// the first on, the first two as a pair. The four partial sums are one
// 4-double vector, and each dot product a single chain of dependent
// additions; several dot products in flight fill the waits between them.
//
// Each instruction-set unit instantiates these templates with a tag type of
// its own unnamed namespace (see oscillator_lanes.h).
#pragma once

#include <cstddef>
#include <cstring>

#include "kernels/kernel_set.h"
#include "kernels/vectors.h"

namespace kernels {

// Dot products formed at once: independent chains of additions.
inline constexpr size_t kDotsInFlight = 4;

template <class IsaTag>
struct DotLanes {
  using V = typename DoubleVector<4>::type;

  // s = a[k..k + 3] * b[k..k + 3], or s plus that (passed by reference: a
  // 4-double vector by value would change the calling convention where the
  // unit lacks AVX).
  static void product(V& s, const DotTerm& t, size_t k) {
    V a, b;
    std::memcpy(&a, t.a + k, sizeof a);
    std::memcpy(&b, t.b + k, sizeof b);
    s = a * b;
  }
  static void addProduct(V& s, const DotTerm& t, size_t k) {
    V p;
    product(p, t, k);
    s = s + p;
  }

  // The sum of fewer than four products, or the end of a longer one from
  // its four partial sums.
  static double shortSum(const DotTerm& t) {
    if (t.n == 0) return 0.0;
    double r = t.a[0] * t.b[0];
    if (t.n >= 2) r = r + t.a[1] * t.b[1];
    if (t.n == 3) r = r + t.a[2] * t.b[2];
    return r;
  }

  static double finish(const DotTerm& t, const V& s) {
    const size_t pairs = t.n / 2 * 2, quads = t.n / 4 * 4;
    double lo = s[0] + s[2], hi = s[1] + s[3];
    if (pairs > quads) lo = lo + t.a[quads] * t.b[quads], hi = hi + t.a[quads + 1] * t.b[quads + 1];
    double r = lo + hi;
    if (t.n > pairs) r = r + t.a[t.n - 1] * t.b[t.n - 1];
    return r;
  }

  // Dot products of count <= kDotsInFlight terms of at least four products
  // each: together while all run, then each to its own end.
  static void group(const DotTerm* t, size_t count, double* out) {
    V s[kDotsInFlight];
    size_t common = t[0].n / 4 * 4;
    for (size_t d = 0; d < count; ++d) {
      product(s[d], t[d], 0);
      const size_t quads = t[d].n / 4 * 4;
      common = quads < common ? quads : common;
    }
    if (count == kDotsInFlight) {
      for (size_t k = 4; k < common; k += 4)
#pragma GCC unroll 4
        for (size_t d = 0; d < kDotsInFlight; ++d) addProduct(s[d], t[d], k);
    } else {
      common = 4;
    }
    for (size_t d = 0; d < count; ++d) {
      const size_t quads = t[d].n / 4 * 4;
      for (size_t k = common; k < quads; k += 4) addProduct(s[d], t[d], k);
      out[d] = finish(t[d], s[d]);
    }
  }
};

// out[i] = the sum over k < terms[i].n of terms[i].a[k] * terms[i].b[k], in
// the order above.
template <class IsaTag>
void dotProducts(const DotTerm* terms, size_t count, double* out) {
  using L = DotLanes<IsaTag>;
  DotTerm held[kDotsInFlight];
  size_t where[kDotsInFlight];
  size_t n = 0;
  double sums[kDotsInFlight];
  const auto flush = [&] {
    L::group(held, n, sums);
    for (size_t d = 0; d < n; ++d) out[where[d]] = sums[d];
    n = 0;
  };
  for (size_t i = 0; i < count; ++i) {
    if (terms[i].n < 4) {
      out[i] = L::shortSum(terms[i]);
      continue;
    }
    held[n] = terms[i], where[n] = i, ++n;
    if (n == kDotsInFlight) flush();
  }
  if (n > 0) flush();
}

}  // namespace kernels
