#include "gmtool/refine_records.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "analysis/oscillator.h"
#include "analysis/seed_scaling.h"
#include "analysis/spectrum.h"
#include "gmtool/command.h"
#include "gmtool/number_text.h"
#include "gmtool/pulse_file.h"
#include "gmtool/range_option.h"
#include "gmtool/record_inputs.h"
#include "problem/deck_plan.h"
#include "problem/problem_checks.h"
#include "problem/problem_file.h"
#include "problem/target_table.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

// Each refined record is written under its input's name, so no two may
// share one; refused as soon as the second is read.
std::vector<recordfiles::RecordedMotion> readNamedRecords(const RefineOptions& o) {
  std::vector<recordfiles::RecordedMotion> records;
  std::set<std::string> names;
  for (const fs::path& file : o.records) {
    records.push_back(std::move(readRecords({file}, o.units, o.dt).front()));
    if (!names.insert(records.back().name).second)
      throw CommandError(file.string() + ": a second record named " + records.back().name);
  }
  return records;
}

// The target's peak displacement, PSV / omega, the curve interpolated log-log.
TargetSd tableTargetSd(std::vector<std::pair<double, problem::TargetCurve>> curves) {
  return [curves = std::move(curves)](double period, double damping) {
    const auto at =
        std::find_if(curves.begin(), curves.end(), [&](const auto& c) { return c.first == damping; });
    const problem::TargetCurve& c = at == curves.end() ? curves.front().second : at->second;
    const double psv = analysis::interpolateLogLog(c.periods, c.psv, period);
    return psv * period / (2.0 * std::numbers::pi);
  };
}

// The record scaled to the target over the grid's points, by one factor.
RefineSeed scaledSeed(const recordfiles::RecordedMotion& r, const std::vector<analysis::MatchPoint>& points) {
  std::vector<double> computed, target;
  for (const analysis::MatchPoint& p : points) {
    computed.push_back(analysis::peakResponse(r.samples, r.dt, p.period, p.damping).sd);
    target.push_back(p.target);
  }
  const double scale = analysis::logLeastSquaresScale(computed, target);
  RefineSeed seed{r.samples, r.dt, 0.0, scale};
  for (double& a : seed.acc) a *= scale;
  seed.pga = peakAcceleration(seed.acc);
  return seed;
}

RefineSeed unscaledSeed(const recordfiles::RecordedMotion& r) {
  return {r.samples, r.dt, peakAcceleration(r.samples), 1.0};
}

}  // namespace

RefineJob prepareRecordsJob(const RefineOptions& o) {
  checkRefineOptions(o);
  if (!o.target) throw CommandError("--records needs --target FILE.csv or PROBLEM.toml");
  if (!o.out) throw CommandError("--records needs --out OUT");
  std::vector<recordfiles::RecordedMotion> records = readNamedRecords(o);
  const problem::TargetTable table = readTarget(*o.target);
  std::vector<double> dampings = chooseDampings(o.damping, table);
  std::vector<const problem::TargetCurve*> curves;
  std::vector<std::pair<double, problem::TargetCurve>> byDamping;
  for (double d : dampings) {
    curves.push_back(&problem::curveForDamping(table, d));
    byDamping.emplace_back(d, *curves.back());
  }
  const Range band = chooseBand(o.band, table, curves, records);
  const TargetSd target = tableTargetSd(std::move(byDamping));
  RefineGrid grid = refineGrid(target, band.lo, band.hi, o.perDecade, dampings);
  // Records are written with 8 significant digits, finer than any quantum.
  analysis::MatchBand searched = refineBand(target, band.lo, band.hi, o.perDecade, dampings, 0.0);
  std::optional<RefinePulse> pulse = findRecordsPulse(o.records, o.keepPulse, o.pulseWindow);
  if (pulse) holdPulse(*pulse, grid.points, searched);
  // A held pulse keeps the amplitude pulse-like gave it: its records are
  // matched as they are, like a run folder's.
  const bool scale = !pulse || !pulse->kept;
  std::vector<RefineSeed> seeds;
  for (const recordfiles::RecordedMotion& r : records)
    seeds.push_back(scale ? scaledSeed(r, grid.points) : unscaledSeed(r));
  std::set<std::string> names;
  for (const recordfiles::RecordedMotion& r : records) names.insert(r.name);
  names.insert(std::string(kRefineTable));
  // A held pulse's files, which a refinement of the same set may have left.
  names.insert(std::string(kPulseParametersFile));
  names.insert(std::string(kPulseSamplesFile));
  std::vector<fs::path> inputs = o.records;
  inputs.push_back(*o.target);
  OutputFolder out(*o.out, std::move(inputs), {"a refinement", [names](std::string_view name) {
                                                 return names.contains(std::string(name));
                                               }});
  return {std::move(seeds),       std::move(records),  std::move(grid.periods), std::move(dampings),
          std::move(grid.points), std::move(searched), std::move(out),          std::move(pulse)};
}

std::vector<recordfiles::Motion> writeRefinedRecords(RefineJob& job,
                                                     std::vector<recordfiles::Motion> refined) {
  std::vector<recordfiles::Motion> written;
  for (size_t m = 0; m < refined.size(); ++m) {
    recordfiles::RecordedMotion record = job.recorded[m];
    record.samples = std::move(refined[m]);
    const std::string bytes = recordfiles::formatRecordedMotion(record);
    const fs::path file = job.out.write(record.name, bytes);
    recordfiles::RecordHints hints{record.unit, record.dt};
    written.push_back(recordfiles::parseRecordedMotion(bytes, file, hints).samples);
  }
  return written;
}

}  // namespace gmtool
