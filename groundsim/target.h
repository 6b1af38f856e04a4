// Period grid, frequency grid and range.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

using runtime::ArrayRef;

// Logarithmically spaced periods from t1 to t2 into p(1..n).
void PLTX2(double t1, double t2, ArrayRef<double> p, int n);
// wgrid from tper.
void buildFrequencyGrid(MotionProblem& p);
// Substitutes tshort and tlong when 0, then wmin and wmax.
void setFrequencyRange(MotionProblem& p);

}  // namespace groundsim
