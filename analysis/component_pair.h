// Two horizontal components of one ground motion, recorded on one clock.
#pragma once

#include <span>

namespace analysis {

// One component's sampled acceleration and its time step (s).
struct ComponentRecord {
  std::span<const double> acc;
  double dt;
};

// Throws std::invalid_argument, naming what differs (H1's and H2's time
// step or sample count), unless the two are sampled alike; and for a time
// step that is not positive.
void requireSameSampling(const ComponentRecord& h1, const ComponentRecord& h2);

}  // namespace analysis
