#include "groundsim/target.h"

#include "runtime/math_checked.h"
#include "runtime/numeric.h"
#include "runtime/run_end.h"

namespace groundsim {
namespace {

constexpr double kTwoPi = 6.283199787139893;         // 6.2832 in single precision, widened
constexpr double kUpperFactor = 2.0000000149011612;  // 1 + 5 * 0.2 with 0.2 in single precision
constexpr double kLowerFactor = 0.5;

// A curve point by its index, checked against the curve's own length: a
// search that runs off the curve is a subscript violation even where the
// storage behind it is larger.
double curvePoint(ArrayRef<const double> a, int n, int j) {
  if (j < 1 || j > n) runtime::boundsExceeded();
  return a(j);
}

// Log-log straight line through (x(j), y(j)) and (x(j+1), y(j+1)), at ui.
// The logarithms are taken one by one in this order, so that the first bad
// argument is the one reported.
double logLogValue(double ui, double xj, double xj1, double yj, double yj1) {
  using runtime::mathLog;
  const double lnU = mathLog(ui);
  const double lnX = mathLog(xj);
  const double a = lnU - lnX;
  const double lnY1 = mathLog(yj1);
  const double lnY = mathLog(yj);
  const double b = (lnY1 - lnY) * a;
  const double lnX1 = mathLog(xj1);
  const double c = b / (lnX1 - lnX);
  return runtime::mathExp(lnY + c);
}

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

void POLATE(int n, int m, ArrayRef<const double> x, ArrayRef<const double> y, ArrayRef<const double> u,
            ArrayRef<double> v) {
  runtime::RoutineScope scope("POLATE");
  // The curve must cover the grid; equality at either end passes.
  if (x(1) - u(1) > 0.0) runtime::stopRun(1);
  if (x(n) - u(m) < 0.0) runtime::stopRun(1);
  int j = 1;
  for (int i = 1; i <= m; ++i) {
    const double ui = u(i);
    while (ui - curvePoint(x, n, j) > 0.0) ++j;
    if (ui - curvePoint(x, n, j) == 0.0) {
      v(i) = curvePoint(y, n, j);
      continue;
    }
    // Strictly between x(j-1) and x(j) (or not comparable): step back.
    --j;
    v(i) = logLogValue(ui, curvePoint(x, n, j), curvePoint(x, n, j + 1), curvePoint(y, n, j),
                       curvePoint(y, n, j + 1));
  }
}

void buildFrequencyGrid(MotionProblem& p) {
  runtime::RoutineScope scope("buildFrequencyGrid");
  for (int i = 1; i <= p.nper; ++i) p.wgrid(p.nper - i + 1) = kTwoPi / p.tper(i);
}

void setFrequencyRange(MotionProblem& p) {
  runtime::RoutineScope scope("setFrequencyRange");
  if (p.tshort == 0.0) p.tshort = p.tfirst;
  if (p.tlong == 0.0) p.tlong = p.tlast;
  const double whigh = kTwoPi / p.tshort;
  const double wlow = kTwoPi / p.tlong;
  p.wmax = kUpperFactor * whigh;
  p.wmin = kLowerFactor * wlow;
}

}  // namespace groundsim
