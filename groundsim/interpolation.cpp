#include "groundsim/interpolation.h"

#include "groundsim/constants.h"
#include "runtime/math_checked.h"
#include "runtime/run_end.h"

namespace groundsim {
namespace {

// Where a forward table search stops: above the table, on a node (or on an
// unordered comparison), or below node i.
struct TableStop {
  enum { above, node, below } kind;
  int i;
};

TableStop searchForward(double x, int n, ArrayRef<const double> xtab, int k) {
  for (int i = k;; ++i) {
    const double d = x - xtab(i);
    if (d > 0.0) {
      if (i + 1 > n) return {TableStop::above, i + 1};
      continue;
    }
    return {d < 0.0 ? TableStop::below : TableStop::node, i};
  }
}

// The value where no interval between two nodes is involved: above the table
// (k keeps its value), on a node, or below the first node. False when x lies
// inside the interval below node stop.i.
bool settleOutsideInterval(const TableStop& stop, double& y, int n, ArrayRef<const double> ytab, int& k) {
  switch (stop.kind) {
    case TableStop::above:
      y = ytab(n);
      return true;
    case TableStop::node:
      y = ytab(stop.i);
      k = stop.i;
      return true;
    case TableStop::below:
      if (stop.i - 1 > 0) return false;
      y = ytab(1);
      k = 1;
      return true;
  }
  return true;
}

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

void DUMMY(double x, double& y, int n, ArrayRef<const double> xtab, ArrayRef<const double> ytab, int& k) {
  runtime::RoutineScope scope("DUMMY");
  const TableStop stop = searchForward(x, n, xtab, k);
  if (settleOutsideInterval(stop, y, n, ytab, k)) return;
  const int i = stop.i;
  k = i - 1;
  const double q = (ytab(i) - ytab(i - 1)) / (xtab(i) - xtab(i - 1));
  y = (x - xtab(i - 1)) * q + ytab(i - 1);
}

void DUMMX(double x, double& y, int n, ArrayRef<const double> xtab, ArrayRef<const double> ytab, int& k) {
  runtime::RoutineScope scope("DUMMX");
  const TableStop stop = searchForward(x, n, xtab, k);
  if (settleOutsideInterval(stop, y, n, ytab, k)) return;
  const int i = stop.i;
  k = i - 1;
  // The midpoint itself belongs to the lower node.
  const double c = (xtab(i) + xtab(i - 1)) / 2.0;
  y = (x - c <= 0.0) ? ytab(i - 1) : ytab(i);
}

void POLATE(int n, int m, ArrayRef<const double> x, ArrayRef<const double> y, ArrayRef<const double> u,
            ArrayRef<double> v) {
  runtime::RoutineScope scope("POLATE");
  // The curve must cover the grid; equality at either end passes.
  if (x(1) - u(1) > 0.0) runtime::stopRun(kCoverageStop);
  if (x(n) - u(m) < 0.0) runtime::stopRun(kCoverageStop);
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

}  // namespace groundsim
