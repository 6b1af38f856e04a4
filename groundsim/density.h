// The initial power spectral density gw0 of a problem.
#pragma once

#include "groundsim/problem.h"

namespace groundsim {

using runtime::ArrayRef;

// Constants of the peak-factor relation the density is derived with.
namespace peak_factor {
// Pi and 2 pi as the relation writes them, each rounded on its own.
constexpr double kPi1 = static_cast<double>(3.14159f);
constexpr double kPi2 = static_cast<double>(6.283185f);
constexpr double kFullDurationLimit = 50.0;  // beyond it the duration factor is 1
constexpr double kNonExceedance = static_cast<double>(0.368f);
}  // namespace peak_factor

// Density g at the frequencies w from the pseudo-velocity target r (period
// order), by inverting the peak-factor relation from the lowest frequency up.
// Checks the spread of the density over the grid and returns its zeroth
// moment, whose square root the caller takes.
double SVGW(int n, ArrayRef<const double> w, ArrayRef<double> g, ArrayRef<const double> r, double td,
            double zeta, double p);
// gw0 by the sign of nsdf: derived by SVGW, from the density points already
// read into xsdf/ysdf, or from the listed densities in gwk.
void initialDensity(MotionProblem& p);

}  // namespace groundsim
