// What refine and report read when they work on recorded motions instead of
// a run folder: the records, a target table (CSV) or a problem file's
// target, the damping it is read at, and the band the records resolve.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gmtool/range_option.h"
#include "problem/target_table.h"
#include "recordfiles/recorded_motion.h"

namespace gmtool {

// As for a run folder: four samples per cycle are the shortest period a
// record resolves.
inline constexpr double kSamplesPerShortestPeriod = 4.0;
// The damping matched when neither --damping nor the table names one.
inline constexpr double kDefaultDamping = 0.05;

// The records in the order given, in cm/s2; `units` and `dt` for files that
// do not state them (--units, --dt). Throws CommandError for an unknown unit
// and recordfiles::InputError for a file that is not one whole record.
std::vector<recordfiles::RecordedMotion> readRecords(const std::vector<std::filesystem::path>& files,
                                                     const std::optional<std::string>& units,
                                                     const std::optional<double>& dt);

// A table (CSV) or, for a .toml file, a problem file's [target] as gmtool
// deck writes it into a deck: its points, or a design spectrum's at the
// periods of the problem's grid, for the damping the problem matches.
problem::TargetTable readTarget(const std::filesystem::path& file);

// Throws CommandError "--damping: ..." for a damping that is not a ratio in (0, 1).
void checkDampings(const std::vector<double>& dampings);

// The dampings asked, or the table's dampings in order, or 5 % for a table
// that names none.
std::vector<double> chooseDampings(const std::vector<double>& asked, const problem::TargetTable& table);

// The periods the records are worked on: `band` ("LO:HI", --band), checked
// against every record's step and the curves' coverage; by default the
// periods every curve covers from 4 dt of the coarsest record up. Throws
// CommandError or recordfiles::InputError naming what does not fit.
Range chooseBand(const std::optional<std::string>& band, const problem::TargetTable& table,
                 const std::vector<const problem::TargetCurve*>& curves,
                 const std::vector<recordfiles::RecordedMotion>& records);

// 4 dt of the coarsest record, s: the shortest period every record resolves.
double shortestResolvedPeriod(const std::vector<recordfiles::RecordedMotion>& records);

}  // namespace gmtool
