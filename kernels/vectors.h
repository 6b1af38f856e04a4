// The compiler's generic vectors (GCC and Clang vector extensions). Their
// arithmetic acts on each element exactly as the scalar operation would, and
// the instruction set the unit is built for decides how wide a vector the
// hardware handles at once.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace kernels
