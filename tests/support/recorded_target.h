// The recorded motion and the code target the tests of recorded records
// share: El Centro's NS component as the NGA AT2 file, and the EC8 spectrum
// in its closed form.
#pragma once

#include <filesystem>

namespace testsupport {

inline const std::filesystem::path kElCentro =
    std::filesystem::path(TEST_SOURCE_DIR) / "recordfiles/data/IELC180.AT2";

// EN 1998-1 3.2.2.2, type 1, ground C (S 1.15, TB 0.2, TC 0.6, TD 2 s),
// ag = 0.3 g, 5 % damping, as pseudo-acceleration in g.
inline double ec8Psa(double t) {
  const double ag = 0.3, s = 1.15, tb = 0.2, tc = 0.6, td = 2.0;
  if (t <= tb) return ag * s * (1.0 + t / tb * 1.5);
  if (t <= tc) return ag * s * 2.5;
  if (t <= td) return ag * s * 2.5 * tc / t;
  return ag * s * 2.5 * tc * td / (t * t);
}

}  // namespace testsupport
