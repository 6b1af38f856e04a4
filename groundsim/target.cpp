#include "groundsim/target.h"

#include "groundsim/constants.h"
#include "runtime/math_checked.h"
#include "runtime/numeric.h"
#include "runtime/run_end.h"

namespace groundsim {
namespace {

// The range reaches five steps of 0.2 (in single precision) above the highest grid frequency.
constexpr double kUpperFactor = 1.0 + 5.0 * static_cast<double>(0.2f);
constexpr double kLowerFactor = 0.5;

}  // namespace

void PLTX2(double t1, double t2, ArrayRef<double> p, int n) {
  runtime::RoutineScope scope("PLTX2");
  // For n = 1 the step is undefined but never used.
  const double d = runtime::mathLog10(t2 / t1) / static_cast<double>(n - 1);
  p(1) = t1;
  for (int i = 2; i <= n - 1; ++i) {
    const double x = d * static_cast<double>(i - 1);
    p(i) = runtime::pow10(x) * t1;
  }
  // The last period is the input itself, whatever the power function rounds to.
  p(n) = t2;
}

void buildFrequencyGrid(MotionProblem& p) {
  runtime::RoutineScope scope("buildFrequencyGrid");
  for (int i = 1; i <= p.nper; ++i) p.wgrid(p.nper - i + 1) = kTwoPiFourDigits / p.tper(i);
}

void setFrequencyRange(MotionProblem& p) {
  runtime::RoutineScope scope("setFrequencyRange");
  if (p.tshort == 0.0) p.tshort = p.tfirst;
  if (p.tlong == 0.0) p.tlong = p.tlast;
  const double whigh = kTwoPiFourDigits / p.tshort;
  const double wlow = kTwoPiFourDigits / p.tlong;
  p.wmax = kUpperFactor * whigh;
  p.wmin = kLowerFactor * wlow;
}

}  // namespace groundsim
