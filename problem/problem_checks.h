// The rules of a problem file that join its sections: what groundsim needs of
// the grid, the target, the density and the record length together, so that
// the deck written from a file that passes makes groundsim complete.
#pragma once

#include <string>
#include <vector>

#include "problem/problem_file.h"

namespace problem {

// The grid's shortest and longest periods, s.
struct GridSpan {
  double shortest, longest;
};
GridSpan gridSpan(const GridSection& grid);

// Throws ProblemError naming the key at fault and the reason in the user's
// terms (for the record length, the longest duration that fits; for a time
// step that resolves no period of the grid, the one that resolves it all).
void checkProblem(const ProblemFile& problem);

// What groundsim runs, but not quite as the file reads: the deck is written,
// and these are said.
struct ProblemWarning {
  Origin origin;
  std::string reason;
};
// For a file that checkProblem passes: grid periods below four steps, target
// periods below the records' Nyquist period, and a duration that is not a
// whole number of steps.
std::vector<ProblemWarning> problemWarnings(const ProblemFile& problem);

}  // namespace problem
