// Arbitrary bytes as a target spectrum table. Any end but an InputError is a
// finding, and so is an accepted table whose curves are not increasing
// periods with positive finite values, each found for its own damping and
// covering its own range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harness.h"
#include "problem/target_table.h"
#include "recordfiles/input_error.h"

namespace {

void requireCurve(const problem::TargetTable& table, const problem::TargetCurve& curve) {
  if (curve.periods.size() < 2 || curve.psv.size() != curve.periods.size())
    fuzzharness::finding("a curve without two periods and a value for each");
  for (size_t i = 0; i < curve.periods.size(); ++i) {
    if (!(curve.periods[i] > 0.0) || !std::isfinite(curve.periods[i]))
      fuzzharness::finding("a period not positive");
    if (i > 0 && !(curve.periods[i] > curve.periods[i - 1])) fuzzharness::finding("periods not increasing");
    if (!(curve.psv[i] > 0.0) || !std::isfinite(curve.psv[i])) fuzzharness::finding("a value not positive");
  }
  if (curve.damping && &problem::curveForDamping(table, *curve.damping) != &curve)
    fuzzharness::finding("a damping's column is not the one named for it");
  problem::requireCoverage(table, curve, curve.periods.front(), curve.periods.back());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const problem::TargetTable table = problem::parseTargetTable(bytes, "fuzz.csv");
    if (table.curves.empty()) fuzzharness::finding("a table without a curve");
    for (const problem::TargetCurve& curve : table.curves) requireCurve(table, curve);
  } catch (const recordfiles::InputError&) {
    return 0;
  }
  return 0;
}
