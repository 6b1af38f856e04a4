#include "faultwave/time_history.h"

#include <cstdint>

#include "runtime/numeric.h"
#include "runtime/run_end.h"

namespace faultwave {

namespace {

// Index j of the pulse arrays as a checked int; values beyond int are outside
// the arrays anyway.
int pulseIndex(int i, int32_t nshift) {
  const int64_t j = static_cast<int64_t>(i) - nshift;
  if (j < 1 || j > kMaxHistorySamples) runtime::boundsExceeded();
  return static_cast<int>(j);
}

}  // namespace

void placePulse(const PulseParameters& params, double td, const PulseHistory& pulse, PulseHistory& history) {
  runtime::RoutineScope scope("placePulse");
  const int32_t ntotal = runtime::toInt32(params.ttotal / kSampleInterval);
  const int32_t nshift = runtime::toInt32(params.tstart / kSampleInterval);
  const double tend = params.tstart + td;
  history.count = ntotal;

  // The window is tested on times, the copy uses the truncated shift: for a
  // start at a whole multiple of 0.005 s the first copied sample is pulse
  // sample 2, and the last may be the zero just past the pulse.
  for (int i = 1; i <= ntotal; ++i) {
    const double t = static_cast<double>(i - 1) * kSampleInterval;
    history.time(i) = t;
    history.acc(i) = 0.0;
    history.vel(i) = 0.0;
    history.disp(i) = 0.0;
    if (params.tstart <= t && t <= tend) {
      const int j = pulseIndex(i, nshift);
      history.acc(i) = pulse.acc(j);
      history.vel(i) = pulse.vel(j);
      history.disp(i) = pulse.disp(j);
    }
  }
}

}  // namespace faultwave
