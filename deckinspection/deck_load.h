// A deck "DATA" read and prepared exactly as groundsim reads it, in-process and
// without generating anything: the problem groundsim would generate, and the
// shape of the "ACCRES" it would write.
#pragma once

#include <filesystem>
#include <memory>

#include "groundsim/problem.h"

namespace deckinspection {

struct LoadedDeck {
  // The prepared problem: grid (tper, nper), target on the grid (rdes, cm/s
  // pseudo-velocity), target points (xresp, yresp, nresp), damping, dt, pga in cm/s2.
  std::shared_ptr<const groundsim::MotionProblem> problem;
  int samplesPerMotion = 0;   // duration / dt + 1, truncated
  int motions = 0;            // motions written to "ACCRES" (0 when nmotion or ncycle is not positive)
  int abandonedProblems = 0;  // problems before it that the record-length check skipped
};

// Throws recordfiles::InputError when the file cannot be read or when reading or preparing
// the deck ends groundsim's run (the message quotes groundsim's diagnostic).
LoadedDeck loadDeck(const std::filesystem::path& data);

}  // namespace deckinspection
