// The deck's target is pseudo-velocity in cm/s; design spectra and tables
// give pseudo-acceleration in g. PSV = PSA T / (2 pi), g being the deck's own.
#pragma once

#include <numbers>

#include "groundsim/constants.h"

namespace problem {

// Pseudo-velocity, cm/s, of a pseudo-acceleration in g at period t, s.
inline double pseudoVelocity(double psaG, double t) {
  return psaG * groundsim::kGravity * t / (2.0 * std::numbers::pi);
}

}  // namespace problem
