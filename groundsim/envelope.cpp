#include "groundsim/envelope.h"

#include "runtime/math_checked.h"
#include "runtime/numeric.h"
#include "runtime/run_end.h"

namespace groundsim {
namespace {

// Case 1 rises linearly over the first 2 seconds.
constexpr double kStationaryRise = 2.0;
constexpr double kStationarySlope = 0.5;
// Default rise time of the trapezoid: a quarter of the duration.
constexpr double kDefaultRiseFraction = 0.25;

}  // namespace

// The envelope value at time t for case icase (slopes set in the first cycle).
double envelopeAt(const MotionProblem& p, const MotionState& s, double t) {
  if (p.icase == 3) return (runtime::mathExp(-(p.ealpha * t)) - runtime::mathExp(-(p.ebeta * t))) * p.ea;
  if (p.icase == 4) {
    if (t < p.trise) return runtime::powInt(t / p.trise, p.npow);
    if ((t - p.tlevel) - p.trise < 0.0) return 1.0;
    return runtime::mathExp(-(((t - p.tlevel) - p.trise) * p.ealpha));
  }
  if (p.icase < 2) {
    if (t <= kStationaryRise) return s.erise * t;
    return 1.0;
  }
  // Case 2 and every case above 4: the trapezoid.
  if (t <= p.trise) return s.erise * t;
  if ((t - p.trise) - p.tlevel <= 0.0) return 1.0;
  return ((t - p.trise) - p.tlevel) * s.edecay + 1.0;
}

// Slopes of the envelope, and the trapezoid's default rise when none is given.
void setEnvelopeSlopes(MotionProblem& p, MotionState& s) {
  if (p.icase <= 2 && !(p.trise > 0.0)) {
    p.trise = p.duration * kDefaultRiseFraction;
    p.tlevel = 0.0;
  }
  if (p.icase <= 1) {
    s.erise = kStationarySlope;
    s.edecay = 0.0;
  } else {
    s.erise = 1.0 / p.trise;
    s.edecay = -(1.0 / ((p.duration - p.trise) - p.tlevel));
  }
}

void applyEnvelope(MotionProblem& p, MotionState& s, bool firstCycle) {
  runtime::RoutineScope scope("applyEnvelope");
  if (firstCycle) setEnvelopeSlopes(p, s);
  s.accg.requireRange(2, s.naccg);
  double* acc = s.accg.raw();
  for (int n = 2; n <= s.naccg; ++n) {
    const double t = static_cast<double>(n - 1) * p.dt;
    acc[n - 1] = envelopeAt(p, s, t) * acc[n - 1];
  }
}

}  // namespace groundsim
