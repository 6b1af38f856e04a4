// Table look-ups and curve interpolation of groundsim.
//
// The tables are ascending abscissae xtab(1..n) with values ytab(1..n). The
// look-ups search forward from the index k left by the previous call, so a
// sweep over ascending x visits each table node once; k is updated to the
// lower node of the interval found.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

using runtime::ArrayRef;

// Linear interpolation in a table, searching forward from k.
void DUMMY(double x, double& y, int n, ArrayRef<const double> xtab, ArrayRef<const double> ytab, int& k);
// The value of the nearest table node, searching forward from k.
void DUMMX(double x, double& y, int n, ArrayRef<const double> xtab, ArrayRef<const double> ytab, int& k);

// Straight-line interpolation in log-log coordinates of the curve x, y (n
// points) onto the grid u (m points) into v; a curve that does not cover the
// grid ends the run with the stop with code 1.
void POLATE(int n, int m, ArrayRef<const double> x, ArrayRef<const double> y, ArrayRef<const double> u,
            ArrayRef<double> v);

}  // namespace groundsim
