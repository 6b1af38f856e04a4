// The rules of a problem file that join its sections: what groundsim needs of
// the grid, the target, the density and the record length together, so that
// the deck written from a file that passes makes groundsim complete.
#pragma once

#include "problem/problem_file.h"

namespace problem {

// The grid's shortest and longest periods, s.
struct GridSpan {
  double shortest, longest;
};
GridSpan gridSpan(const GridSection& grid);

// Throws ProblemError naming the key at fault and the reason in the user's
// terms (for the record length, the longest duration that fits).
void checkProblem(const ProblemFile& problem);

}  // namespace problem
