#include "groundsim/random.h"

#include <cmath>

#include "groundsim/constants.h"
#include "runtime/numeric.h"
#include "runtime/run_end.h"

namespace groundsim {
namespace {

constexpr double kScale = 1000000.0;  // six decimal digits carried between draws
constexpr double kMultiplier = 9821.0;
constexpr double kIncrement = static_cast<double>(0.211327f);

}  // namespace

int32_t sixDigitInteger(double x) { return runtime::toInt32(runtime::roundHalfAway(x * kScale)); }

bool sixDigitsFit(double x) {
  const double t = runtime::roundHalfAway(x * kScale);
  return t >= -2147483648.0 && t <= 2147483647.0;
}

double nextRandom(MotionProblem& p) {
  // The previous value is cut back to six digits before it is advanced; the
  // value returned keeps the full fraction of the single-precision increment.
  double x = p.rnd;
  const int32_t m = sixDigitInteger(x);
  x = static_cast<double>(m) / kScale;
  x = x * kMultiplier;
  x = x + kIncrement;
  x = x - std::trunc(x);
  p.rnd = x;
  return x;
}

void drawPhases(MotionProblem& p, MotionState& s) {
  runtime::RoutineScope scope("drawPhases");
  for (int k = 1; k <= s.nfreq; ++k) {
    const double u = nextRandom(p);
    s.phk(k) = u * kTwoPiFourDigits;
  }
}

}  // namespace groundsim
