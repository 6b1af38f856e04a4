// The run a refined folder was refined from (report --seed DIR): refine
// writes its output as a run folder of its own and keeps no path to the
// seed, so the user names it. Its records are read as the run's are and
// set beside them: spectra and the three time histories.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

namespace reportdata {

struct SeedMotion {
  std::vector<double> acceleration, velocity, displacement;  // cm/s2, cm/s, cm (trapezoid rule from rest)
  std::vector<double> psa;                                   // g, at the report's periods and damping
};

struct SeedRun {
  std::filesystem::path dir;
  std::vector<SeedMotion> motions;
};

struct SeedContext {
  size_t motions, samples;
  double dt;
  std::span<const double> periods;
  double damping;
};

// Reads dir/DATA and dir/ACCRES. Throws recordfiles::InputError for files it
// cannot use, and std::invalid_argument saying what differs when the seed's
// count of motions, samples or time step is not the run's.
SeedRun readSeedRun(const std::filesystem::path& dir, const SeedContext& run);

}  // namespace reportdata
