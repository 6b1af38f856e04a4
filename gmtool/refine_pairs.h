// gmtool refine --components 2: consecutive motions of a run, or consecutive
// files, as the two horizontal components of one ground motion, matched
// together to the target in their orientation-independent spectrum
// (analysis/pair_matching.h) or each alone, and measured as a pair.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/pair_matching.h"
#include "gmtool/refine.h"
#include "gmtool/refine_job.h"
#include "reportdata/component_groups.h"

namespace gmtool {

struct PairPlan {
  std::vector<reportdata::ComponentGroup> groups;
  std::string measure;                           // as given: rotd100, rotd50 or each
  std::optional<analysis::PairMeasure> matched;  // none: each component alone
  analysis::PairMeasure reported;                // the pair's measure in the report
  double correlationLimit;
};

// The pairs of the job, checked before any work; none without --components.
// Throws CommandError for --measure or --correlation-limit without
// --components, a count of components other than 2, an unknown measure, an
// odd count of motions, and components that differ in step or length.
std::optional<PairPlan> planPairs(const RefineOptions& options, const RefineJob& job);

// Recorded motions matched as pairs are scaled as pairs: both components by
// the one factor that brings the pair's measure to the target on the grid's
// points (analysis::logLeastSquaresScale), so the ratio between them stays
// the recording's.
void scalePairsTogether(RefineJob& job, const PairPlan& plan);

// Pair k matched in the plan's measure: each component's result.
std::pair<analysis::MatchResult, analysis::MatchResult> matchOnePair(const RefineJob& job,
                                                                     const RefineOptions& options,
                                                                     const PairPlan& plan, size_t k);

// Pair k before (the seeds) and after (the records as written).
PairRefinement measurePair(const RefineJob& job, const PairPlan& plan,
                           const std::vector<recordfiles::Motion>& written, double tolerance, size_t k);

// "pair K (motions A and B) ..." for a pair that did not converge or whose
// correlation exceeds the limit; empty otherwise.
std::vector<std::string> pairProblems(const RefineReport& report, const RefineOptions& options);

}  // namespace gmtool
