// One step of a linear single-degree-of-freedom oscillator under ground
// acceleration that runs linearly across the step:
//
//   x'' + 2 zeta w x' + w^2 x = -a(t),   a(t) = a0 + (a1 - a0) s / h,  0 <= s <= h.
//
// The solution is exact for such an excitation, so the step length is
// limited only by how finely the peak is to be located, never by stability
// (Nigam, N. C. and Jennings, P. C., 1969, "Calculation of response spectra
// from strong-motion earthquake records", BSSA 59(2), 909-922). The step is
// linear in the state and in the two ground accelerations:
//
//   [x1]       [x0]       [a0]
//   [v1] = A * [v0] + B * [a1]
#pragma once

namespace analysis {

// The matrices A and B of one step, row by row. Computed once per
// oscillator and step length; stepping then costs eight products.
struct StepCoefficients {
  double a11, a12, a21, a22;
  double b11, b12, b21, b22;
};

// Relative displacement and velocity of the oscillator.
struct OscillatorState {
  double x = 0.0, v = 0.0;
};

// Coefficients for natural period `period` (s, > 0), damping ratio
// `damping` (0 <= damping < 1) and step length `h` (s, > 0).
// Throws std::invalid_argument outside those ranges.
StepCoefficients stepCoefficients(double period, double damping, double h);

// The state one step later, the ground acceleration running from a0 to a1.
// Summed in the order the lane kernels use (kernels/oscillator_lanes.h, whose
// ground matrix is -B: x - (-b) a is x + b a exactly), state terms first and
// then each ground term, so that this step and a lane's agree bit for bit.
inline OscillatorState advance(const StepCoefficients& c, OscillatorState s, double a0, double a1) {
  return {((c.a11 * s.x + c.a12 * s.v) + c.b11 * a0) + c.b12 * a1,
          ((c.a21 * s.x + c.a22 * s.v) + c.b21 * a0) + c.b22 * a1};
}

}  // namespace analysis
