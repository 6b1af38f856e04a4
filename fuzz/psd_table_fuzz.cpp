// Arbitrary bytes as a target density table. Any end but an InputError is a
// finding, and so is an accepted table whose frequencies do not increase or
// whose densities are not positive and finite, or whose interpolated density
// leaves the range of its two rows or is stated outside the table.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harness.h"
#include "problem/psd_table.h"
#include "recordfiles/input_error.h"

namespace {

void requireDensity(const problem::PsdTable& t) {
  if (t.frequencies.size() < 2 || t.psd.size() != t.frequencies.size())
    fuzzharness::finding("a table without two frequencies and a density for each");
  for (size_t i = 0; i < t.frequencies.size(); ++i) {
    if (!(t.frequencies[i] > 0.0) || !std::isfinite(t.frequencies[i]))
      fuzzharness::finding("a frequency not positive");
    if (i > 0 && !(t.frequencies[i] > t.frequencies[i - 1]))
      fuzzharness::finding("frequencies not increasing");
    if (!(t.psd[i] > 0.0) || !std::isfinite(t.psd[i])) fuzzharness::finding("a density not positive");
  }
  for (size_t i = 0; i + 1 < t.frequencies.size(); ++i) {
    // The geometric mean of two neighbours lies between them.
    const double f = std::sqrt(t.frequencies[i]) * std::sqrt(t.frequencies[i + 1]);
    if (!(f >= t.frequencies[i] && f <= t.frequencies[i + 1])) continue;
    const double s = problem::psdAt(t, f);
    const double lo = std::min(t.psd[i], t.psd[i + 1]), hi = std::max(t.psd[i], t.psd[i + 1]);
    if (!(s >= lo * (1 - 1e-9) && s <= hi * (1 + 1e-9))) fuzzharness::finding("a density beyond its rows");
  }
  if (!std::isnan(problem::psdAt(t, t.frequencies.front() * 0.5)))
    fuzzharness::finding("a density stated below the table");
  problem::requirePsdCoverage(t, t.frequencies.front(), t.frequencies.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    requireDensity(problem::parsePsdTable(bytes, "fuzz.csv"));
  } catch (const recordfiles::InputError&) {
    return 0;
  }
  return 0;
}
