// One step of a linear single-degree-of-freedom oscillator under ground
// acceleration that runs linearly across the step:
//
//   x'' + 2 zeta w x' + w^2 x = -a(t),   a(t) = a0 + (a1 - a0) s / h,  0 <= s <= h.
//
// The solution is exact for such an excitation, so the step length is
// limited only by how finely the peak is to be located, never by stability
// (Nigam, N. C. and Jennings, P. C., 1969, "Calculation of response spectra
// from strong-motion earthquake records", BSSA 59(2), 909-922). The step is
// linear in the state and in the two ground accelerations, with the matrices
// and sign convention of kernels::StepMatrices.
#pragma once

#include "kernels/oscillator.h"

namespace analysis {

// Relative displacement and velocity of the oscillator.
struct OscillatorState {
  double x = 0.0, v = 0.0;
};

// The matrices of one step for natural period `period` (s, > 0), damping
// ratio `damping` (0 <= damping < 1) and step length `h` (s, > 0). Computed
// once per oscillator and step length; stepping then costs eight products.
// Throws std::invalid_argument outside those ranges.
kernels::StepMatrices stepMatrices(double period, double damping, double h);

// The state one step later, the ground acceleration running from a0 to a1:
// the lane kernels' expressions in their order, so that this step and a
// lane's agree bit for bit.
inline OscillatorState advance(const kernels::StepMatrices& m, OscillatorState s, double a0, double a1) {
  return {((m.a11 * s.x + m.a12 * s.v) - m.b11 * a0) - m.b12 * a1,
          ((m.a21 * s.x + m.a22 * s.v) - m.b21 * a0) - m.b22 * a1};
}

}  // namespace analysis
