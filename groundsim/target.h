// Period grid, frequency grid and range, and the target spectrum on the grid.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

using runtime::ArrayRef;

// Logarithmically spaced periods from t1 to t2 into p(1..n).
void PLTX2(double t1, double t2, ArrayRef<double> p, int n);
// Straight-line interpolation in log-log coordinates of the curve x, y (n
// points) onto the grid u (m points) into v; a curve that does not cover the
// grid ends the run with the stop with code 1.
void POLATE(int n, int m, ArrayRef<const double> x, ArrayRef<const double> y, ArrayRef<const double> u,
            ArrayRef<double> v);
// wgrid from tper.
void buildFrequencyGrid(MotionProblem& p);
// Substitutes tshort and tlong when 0, then wmin and wmax.
void setFrequencyRange(MotionProblem& p);

}  // namespace groundsim
