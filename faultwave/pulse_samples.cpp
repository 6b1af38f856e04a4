#include "faultwave/pulse_samples.h"

#include "runtime/math_checked.h"
#include "runtime/run_end.h"

namespace faultwave {

PulseShape derivePulseShape(const PulseParameters& params) {
  runtime::RoutineScope scope("derivePulseShape");
  PulseShape shape;
  shape.tp = 1.0 / params.fp;
  shape.nu = (params.nu * kPi) / 180.0;
  shape.omega = (kPi * 2.0) / shape.tp;
  shape.omegag = shape.omega / params.gamma;
  shape.phi = shape.nu - (kPi * params.gamma);
  shape.cvel = params.amp / 2.0;
  shape.cacc = (params.amp * kPi) / (shape.tp * params.gamma);
  shape.cdisp = (params.amp * shape.tp) / (kPi * 4.0);
  shape.td = params.gamma * shape.tp;
  return shape;
}

// pulseAt calls the elementary functions in
// the order the formulas name them, so a bad argument is reported by the
// first function that meets it.
PulseSample pulseAt(const PulseParameters& params, const PulseShape& shape, double t) {
  const double gamma = params.gamma;
  const double nu = shape.nu;
  const double s = (shape.omega * t) + shape.phi;
  const double r = shape.omegag * t;

  const double sinR = runtime::mathSin(r);
  const double cosS = runtime::mathCos(s);
  const double sinS = runtime::mathSin(s);
  const double cosR = runtime::mathCos(r);

  PulseSample out;
  out.acc = shape.cacc * ((sinR * cosS) - ((sinS * gamma) * (1.0 - cosR)));
  out.vel = shape.cvel * ((1.0 - cosR) * cosS);

  // Difference and sum frequencies of the carrier and the envelope.
  const double k1 = gamma / ((gamma - 1.0) * 2.0);
  const double k2 = gamma / ((gamma + 1.0) * 2.0);
  const double lower = ((((gamma - 1.0) * shape.omegag) * t) + nu) - ((gamma - 1.0) * kPi);
  const double upper = ((((gamma + 1.0) * shape.omegag) * t) + nu) - ((gamma + 1.0) * kPi);
  out.disp = shape.cdisp * ((sinS + (k1 * runtime::mathSin(lower))) + (k2 * runtime::mathSin(upper)));
  return out;
}

void samplePulse(const PulseParameters& params, const PulseShape& shape, PulseHistory& pulse) {
  runtime::RoutineScope scope("samplePulse");
  for (int i = 1;; ++i) {
    // The time is stored before the end test, so the sample after the last
    // one must still fit: a pulse has at most capacity - 1 samples.
    pulse.time(i) = static_cast<double>(i - 1) * kSampleInterval;
    const double t = pulse.time(i);
    if (t > shape.td) {  // a NaN duration never ends the pulse here
      pulse.count = i - 1;
      return;
    }
    const PulseSample sample = pulseAt(params, shape, t);
    pulse.acc(i) = sample.acc;
    pulse.vel(i) = sample.vel;
    pulse.disp(i) = sample.disp;
  }
}

}  // namespace faultwave
