#include "record_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "harness.h"
#include "recordfiles/column_record.h"
#include "recordfiles/input_error.h"

namespace fuzzharness {
namespace {

// Half a unit of the eighth significant digit, with room for the unit's
// conversion on each side.
constexpr double kWrittenPrecision = 1e-7;

void requireWhole(const recordfiles::RecordedMotion& record, const char* which) {
  const std::string what = std::string(which) + " record: ";
  if (!(record.dt > 0.0) || !std::isfinite(record.dt)) finding(what + "the step is not a positive number");
  if (record.samples.empty()) finding(what + "no samples");
  if (!std::all_of(record.samples.begin(), record.samples.end(), [](double a) { return std::isfinite(a); }))
    finding(what + "a sample is not finite");
  if (std::all_of(record.samples.begin(), record.samples.end(), [](double a) { return a == 0.0; }))
    finding(what + "every sample is zero");
}

bool close(double a, double b) {
  return std::fabs(a - b) <=
         kWrittenPrecision * std::max(std::fabs(a), std::fabs(b)) + std::numeric_limits<double>::min();
}

}  // namespace

void requireRoundTrip(const recordfiles::RecordedMotion& record, const recordfiles::RecordHints& hints) {
  requireWhole(record, "the");
  const std::string written = recordfiles::formatRecordedMotion(record);
  recordfiles::RecordedMotion back;
  try {
    back = recordfiles::parseRecordedMotion(written, record.name, hints);
  } catch (const recordfiles::InputError& e) {
    finding(std::string("the written record does not read back: ") + e.what());
  }
  requireWhole(back, "the written");
  if (back.form != record.form) finding("the written record reads back in another form");
  if (back.samples.size() != record.samples.size()) finding("the written record reads back another count");
  // A step read from rounded times is the shortest decimal they all lie on;
  // the written times lie exactly on it, and may allow a shorter one, but
  // never one that moves the last time by more than a column's tolerance.
  const double drift = std::fabs(back.dt - record.dt) * static_cast<double>(record.samples.size() - 1);
  if (!(drift <= recordfiles::kMostTimeDeviation * record.dt))
    finding("the written record reads back another step");
  for (size_t i = 0; i < record.samples.size(); ++i)
    if (!close(back.samples[i], record.samples[i])) finding("a written sample reads back another value");
}

}  // namespace fuzzharness
