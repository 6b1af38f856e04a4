// gmtool refine's report: refine.csv (one row per motion), the same as JSON,
// and the summary and messages printed after a refinement.
#pragma once

#include <string>
#include <vector>

#include "gmtool/refine.h"

namespace gmtool {

std::string refineCsv(const RefineReport& report);
std::string refineJson(const RefineReport& report, double tolerancePercent);

// The table on standard output: one line per motion, and the files written.
std::string refineSummary(const RefineReport& report, double tolerancePercent);

// "motion K did not converge (...): ...; written in its best state"
std::string nonConvergence(size_t motion, const MotionRefinement& refinement, const RefineOptions& options);

// "4-6, 9": motion numbers (ascending) with runs of three or more as ranges.
std::string motionList(const std::vector<size_t>& motions);

// What an interrupted refinement tells: the signal, that nothing was
// written, the motions not finished; whole lines.
std::string interruptionMessage(const RefineInterrupted& stop);

}  // namespace gmtool
