// Arbitrary bytes as an AT2 record: any end but an InputError or a record
// that survives its round trip (record_check.h) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harness.h"
#include "record_check.h"
#include "recordfiles/input_error.h"
#include "recordfiles/recorded_motion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  recordfiles::RecordedMotion record;
  try {
    record = recordfiles::parseRecordedMotion(bytes, "fuzz.AT2", {});
  } catch (const recordfiles::InputError&) {
    return 0;
  }
  if (record.form != recordfiles::RecordForm::at2) fuzzharness::finding("a *.AT2 file read as another form");
  if (record.samples.size() != record.layout.statedCount) fuzzharness::finding("the count is not NPTS");
  fuzzharness::requireRoundTrip(record, {});
  return 0;
}
