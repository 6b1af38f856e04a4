// When groundsim can derive a spectral density from a target: the peak
// factor of the stationary response must exist at every grid frequency.
#pragma once

namespace deckinspection {

// The shortest stationary duration (s) for which the peak factor of an
// oscillator of circular frequency w (rad/s) and damping zeta is defined,
// as groundsim evaluates it; NaN when w or zeta is not positive.
double shortestStationaryDuration(double w, double zeta);

}  // namespace deckinspection
