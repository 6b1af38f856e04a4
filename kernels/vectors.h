// The compiler's generic vectors (GCC and Clang vector extensions). Their
// arithmetic acts on each element exactly as the scalar operation would, and
// the instruction set the unit is built for decides how wide a vector the
// hardware handles at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace kernels {

// W doubles.
template <size_t W>
struct DoubleVector {
  typedef double type __attribute__((vector_size(sizeof(double) * W)));
};

// W 64-bit patterns, the same size as DoubleVector<W>: comparison results and
// sign-bit masks.
template <size_t W>
struct BitsVector {
  typedef uint64_t type __attribute__((vector_size(sizeof(uint64_t) * W)));
};

// Elements Offset .. Offset + sizeof...(I) - 1 of v, as a vector.
template <size_t Offset, class Vector, size_t... I>
auto elementsOf(Vector v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (Offset + I)...);
}

// Whether any element of v is set: halves folded together, in vector
// registers, rather than the elements read one by one.
template <class IsaTag, size_t W>
bool anySet(const typename BitsVector<W>::type& v) {
  if constexpr (W == 1) {
    return v[0] != 0;
  } else {
    constexpr auto kHalf = std::make_index_sequence<W / 2>{};
    return anySet<IsaTag, W / 2>(elementsOf<0>(v, kHalf) | elementsOf<W / 2>(v, kHalf));
  }
}

// Whether the sign bit of any element of v is set: the processor's sign mask
// (movmskpd) of the halves folded together, one instruction and a test
// rather than the elements moved out one by one. W is 2, 4 or 8 (8 only
// where the unit is built for AVX-512, which has the 4-wide mask).
template <class IsaTag, size_t W>
bool anySignBit(const typename DoubleVector<W>::type& v) {
  if constexpr (W == 2) {
    return __builtin_ia32_movmskpd(v) != 0;
  } else if constexpr (W == 4) {
    return __builtin_ia32_movmskpd256(v) != 0;
  } else {
    using Bits = typename BitsVector<W>::type;
    constexpr auto kHalf = std::make_index_sequence<W / 2>{};
    const Bits b = reinterpret_cast<Bits>(v);
    using Half = typename DoubleVector<W / 2>::type;
    return anySignBit<IsaTag, W / 2>(
        reinterpret_cast<Half>(elementsOf<0>(b, kHalf) | elementsOf<W / 2>(b, kHalf)));
  }
}

// The sign bits of v's elements, element e in bit e (movmskpd, on halves
// where W is 8). W is 2, 4 or 8, as for anySignBit.
template <class IsaTag, size_t W>
unsigned signBits(const typename DoubleVector<W>::type& v) {
  if constexpr (W == 2) {
    return static_cast<unsigned>(__builtin_ia32_movmskpd(v));
  } else if constexpr (W == 4) {
    return static_cast<unsigned>(__builtin_ia32_movmskpd256(v));
  } else {
    constexpr auto kHalf = std::make_index_sequence<W / 2>{};
    using Half = typename DoubleVector<W / 2>::type;
    return signBits<IsaTag, W / 2>(static_cast<Half>(elementsOf<0>(v, kHalf))) |
           signBits<IsaTag, W / 2>(static_cast<Half>(elementsOf<W / 2>(v, kHalf))) << (W / 2);
  }
}

}  // namespace kernels
