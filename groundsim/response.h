// Pseudo-velocity response spectrum of an acceleration record.
#pragma once

#include "groundsim/problem.h"
#include "kernels/oscillator.h"

namespace groundsim {

// Step matrices of the piecewise-linear exact recurrence (row, column).
using StepMatrices = kernels::StepMatrices;

StepMatrices PCN04(double zeta, double w, double h);

// Time stepping of one oscillator: its (bounded) period, circular frequency,
// sub-steps per sample interval, sub-step length and the number of sample
// intervals of free vibration after the record.
struct OscillatorSteps {
  double t, wn;
  int32_t nsub;
  double h;
  int32_t ntail;
};

OscillatorSteps oscillatorSteps(double period, double dt);

// rcal(k, l) for damping k = 1..ndc and period l = 1..nper.
void SPECT(ResponseSpectrum& rcal, const Array1<double, kMaxSamples>& accg, int naccg, double dt,
           const Array1<double, kMaxPeriods>& tper, int nper, const Array1<double, kMaxDamping>& damp,
           int ndc);

}  // namespace groundsim
