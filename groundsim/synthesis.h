// Frequency components, synthesis of the record and the intensity envelope.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

using runtime::ArrayRef;

// Linear interpolation in a table, searching forward from k.
void DUMMY(double x, double& y, int n, ArrayRef<const double> xtab, ArrayRef<const double> ytab, int& k);
// The value of the nearest table node, searching forward from k.
void DUMMX(double x, double& y, int n, ArrayRef<const double> xtab, ArrayRef<const double> ytab, int& k);

// nfreq, wk, dwk, gk and the sums s1, s2 from wmin, wmax, fstep and gwk.
void buildComponents(const MotionProblem& p, MotionState& s);
// gk from the nearest-node values of the corrected gwk.
void componentDensities(const MotionProblem& p, MotionState& s);
// Amplitudes, naccg and the sum of sinusoids into accg.
void synthesizeMotion(const MotionProblem& p, MotionState& s, bool firstCycle);
// The envelope of case icase; in the first cycle also its slopes and defaults.
void applyEnvelope(MotionProblem& p, MotionState& s, bool firstCycle);

}  // namespace groundsim
