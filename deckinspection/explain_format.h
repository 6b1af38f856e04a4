// Small renderings shared by the explanation of a deck: counts, values as
// read (exact), derived values (rounded for reading), and array elements
// taken without the risk of ending a run.
#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "deckinspection/deck_schema.h"

namespace deckinspection::explain {

inline std::string str(long long v) { return std::to_string(v); }
inline std::string num(double v) { return formatValue(v); }
// A derived value to ten significant digits: 71.98, not 71.98000000000001.
inline std::string approx(double v) { return formatValue(roundedValue(v, 10)); }
// A lower limit rounded up at four decimals, so that the limit said holds.
inline std::string atLeast(double v) { return formatValue(std::ceil(v * 1e4) / 1e4); }

// Element i (from 1) of a checked array, or NaN outside 1..capacity: the
// array's own access would end the run on a bad index.
template <class A>
double at(const A& a, int i) {
  if (i < 1 || i > a.capacity) return std::numeric_limits<double>::quiet_NaN();
  return a.v[i - 1];
}

}  // namespace deckinspection::explain
