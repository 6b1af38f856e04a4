// Fixed-capacity arrays indexed from 1, as every array of both programs is.
//
// An index outside 1..N ends the run with Message::arrayBounds before the access
// happens. Hot loops check their whole index range once with requireRange and
// then work on raw(), which is 0-based.
#pragma once

#include <cstddef>

#include "runtime/run_end.h"

namespace runtime {

template <class T, int N>
struct Array1 {
  static_assert(N > 0);
  static constexpr int capacity = N;
  T v[static_cast<std::size_t>(N)]{};

  T& operator()(int i) {
    if (i < 1 || i > N) boundsExceeded();
    return v[i - 1];
  }
  const T& operator()(int i) const {
    if (i < 1 || i > N) boundsExceeded();
    return v[i - 1];
  }
  // Ends the run when any index of first..last is outside 1..N; an empty
  // range (last < first) is always fine.
  void requireRange(long long first, long long last) const {
    if (last < first) return;
    if (first < 1 || last > N) boundsExceeded();
  }
  T* raw() { return v; }
  const T* raw() const { return v; }
};

// A checked view of any Array1 of the same element type, for routines that
// serve arrays of several capacities.
template <class T>
struct ArrayRef {
  T* data;
  int capacity;

  template <class U, int N>
  ArrayRef(Array1<U, N>& a) : data(a.v), capacity(N) {}
  template <class U, int N>
  ArrayRef(const Array1<U, N>& a) : data(a.v), capacity(N) {}

  T& operator()(int i) const {
    if (i < 1 || i > capacity) boundsExceeded();
    return data[i - 1];
  }
  void requireRange(long long first, long long last) const {
    if (last < first) return;
    if (first < 1 || last > capacity) boundsExceeded();
  }
};

}  // namespace runtime
