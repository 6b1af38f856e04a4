// Arbitrary bytes as a record in text columns. The first byte picks the hints:
// bits 0-1 the unit given (none, g, m/s2, cm/s2), bit 2 a step of 0.01 s
// given; the rest is the file. Any end but an InputError or a record that
// survives its round trip (record_check.h) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record_check.h"
#include "recordfiles/input_error.h"
#include "recordfiles/recorded_motion.h"

namespace {

constexpr double kGivenStep = 0.01;

recordfiles::RecordHints hintsOf(uint8_t plan) {
  recordfiles::RecordHints hints;
  const size_t unit = plan & 3u;
  if (unit > 0) hints.unit = recordfiles::kAccelerationUnits[unit - 1];
  if ((plan & 4u) != 0) hints.dt = kGivenStep;
  return hints;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const recordfiles::RecordHints hints = hintsOf(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  recordfiles::RecordedMotion record;
  try {
    record = recordfiles::parseRecordedMotion(bytes, "fuzz.csv", hints);
  } catch (const recordfiles::InputError&) {
    return 0;
  }
  fuzzharness::requireRoundTrip(record, hints);
  return 0;
}
