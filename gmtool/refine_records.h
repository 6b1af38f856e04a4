// gmtool refine --records: recorded motions (AT2, time and value columns,
// one value a line) matched to a target table, each on its own step, and
// written back under their own names in their own form.
#pragma once

#include <vector>

#include "gmtool/refine.h"
#include "gmtool/refine_job.h"

namespace gmtool {

// Reads the records and the target and checks them before any work. A
// recorded motion is first scaled by the one factor that brings its
// spectrum to the target over the band (analysis::logLeastSquaresScale on
// the grid's points), and holds that scaled record's peak acceleration.
// Throws CommandError or recordfiles::InputError (status 2).
RefineJob prepareRecordsJob(const RefineOptions& options);

// Stages every refined record in the job's output folder, in its input's
// form; returns the records as written and read back (cm/s2).
std::vector<recordfiles::Motion> writeRefinedRecords(RefineJob& job,
                                                     std::vector<recordfiles::Motion> refined);

}  // namespace gmtool
