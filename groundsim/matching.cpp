#include "groundsim/matching.h"

#include "groundsim/baseline.h"
#include "groundsim/envelope.h"
#include "groundsim/output.h"
#include "groundsim/random.h"
#include "groundsim/response.h"
#include "groundsim/synthesis.h"
#include "runtime/numeric.h"
#include "runtime/run_end.h"

namespace groundsim {
namespace {

constexpr int kRecordLimit = 8000;    // record plus two longest periods must stay below this
constexpr int kSpectrumDampings = 1;  // only damp(1) is matched

}  // namespace

bool recordFits(const MotionProblem& p, const MotionState& s) {
  double m = static_cast<double>(s.naccg) + (p.tper(p.nper) * 2.0) / p.dt;
  if (m >= 2147483648.0) return false;
  return runtime::toInt32(m) < kRecordLimit;
}

void correctDensity(MotionProblem& p, const ResponseSpectrum& rcal) {
  for (int i = 1; i <= p.nper; ++i) {
    double computed = rcal(1, i);
    // A zero response says nothing about how far the density is off; leave it
    // rather than make it infinite or NaN.
    if (computed == 0.0) continue;
    double r = p.rdes(i) / computed;
    int j = p.nper - i + 1;
    p.gwk(j) = (r * p.gwk(j)) * r;
  }
}

bool matchMotion(MotionProblem& p, MotionState& s, ResponseSpectrum& rcal, textio::RecordWriter& accres) {
  runtime::RoutineScope scope("matchMotion");
  for (int j = 1; j <= p.nper; ++j) p.gwk(j) = p.gw0(j);
  buildComponents(p, s);
  for (int cycle = 1; cycle <= p.ncycle; ++cycle) {
    const bool first = cycle == 1;
    if (first) {
      drawPhases(p, s);
    } else {
      componentDensities(p, s);
    }
    synthesizeMotion(p, s, first);
    applyEnvelope(p, s, first);
    correctBaseline(p, s);
    scaleToPeak(p, s);
    if (!recordFits(p, s)) return false;
    if (cycle < p.ncycle) {
      SPECT(rcal, s.accg, s.naccg, p.dt, p.tper, p.nper, p.damp, kSpectrumDampings);
      correctDensity(p, rcal);
    } else {
      writeMotion(s, accres);
    }
  }
  return true;
}

}  // namespace groundsim
