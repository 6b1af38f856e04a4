#include "deckinspection/peak_factor.h"

#include <cmath>
#include <limits>

#include "groundsim/density.h"

namespace deckinspection {
namespace {

// groundsim's own constants, so the prediction follows its derivation exactly.
using groundsim::peak_factor::kFullDurationLimit;
using groundsim::peak_factor::kNonExceedance;
using groundsim::peak_factor::kPi1;
using groundsim::peak_factor::kPi2;

constexpr int kBisections = 200;

// Whether the peak factor at frequency w over duration td exists: the
// expected number of response cycles and the corrected count z must both
// give real square roots of their logarithms, z above 1 for a finite factor.
// The relation is the first-passage peak factor of a stationary response
// (Vanmarcke, J. Appl. Mech. 1975; Der Kiureghian 1980 for the bandwidth).
bool peakFactorDefined(double w, double td, double zeta) {
  const double x = ((zeta * 2.0) * w) * td;
  const double e = x > kFullDurationLimit ? 1.0 : 1.0 - std::exp(-x);
  const double zs = zeta / e;
  const double q = std::sqrt((zs * 4.0) / kPi1);
  const double nz = -((w * td) / (std::log(kNonExceedance) * kPi2));
  if (!(2.0 * nz > 1.0)) return false;
  const double r1 = std::sqrt(2.0 * std::log(2.0 * nz));
  const double y = -(std::sqrt(kPi1 / 2.0) * (r1 * q));
  const double z = (1.0 - std::exp(y)) * (2.0 * nz);
  return z > 1.0;
}

}  // namespace

double shortestStationaryDuration(double w, double zeta) {
  if (!(w > 0.0) || !(zeta > 0.0) || !std::isfinite(w) || !std::isfinite(zeta))
    return std::numeric_limits<double>::quiet_NaN();
  // z grows with the number of cycles w * td: bisect on td between a
  // duration that fails and one that passes.
  double fails = 0.0, passes = 1.0 / w;
  while (!peakFactorDefined(w, passes, zeta)) {
    fails = passes;
    passes *= 2.0;
    if (!std::isfinite(passes)) return std::numeric_limits<double>::quiet_NaN();
  }
  for (int i = 0; i < kBisections && passes - fails > passes * 1e-15; ++i) {
    const double mid = fails + (passes - fails) / 2.0;
    (peakFactorDefined(w, mid, zeta) ? passes : fails) = mid;
  }
  return passes;
}

}  // namespace deckinspection
