// The components of a run's motions: consecutive motions taken as the two
// horizontal components of one ground motion (H1, H2), or as those and the
// vertical (H1, H2, V).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace reportdata {

// Indices into the run's motions, from 0.
struct ComponentGroup {
  size_t h1, h2;
  std::optional<size_t> v;  // with three components only
};

// Motions 0, 1 | 2, 3 | ... as pairs (components = 2), or 0, 1, 2 | 3, 4, 5 |
// ... as triplets (components = 3). Throws std::invalid_argument for another
// count of components, or when the motions do not split into whole groups
// (the message gives the count of motions).
std::vector<ComponentGroup> groupConsecutiveMotions(size_t motions, int components);

}  // namespace reportdata
