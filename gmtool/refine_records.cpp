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
#include "problem/deck_plan.h"
#include "problem/problem_checks.h"
#include "problem/problem_file.h"
#include "problem/target_table.h"
#include "recordfiles/file_bytes.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

// As for a run folder: four samples per cycle are the shortest period a
// record resolves.
constexpr double kSamplesPerShortestPeriod = 4.0;
// The damping matched when neither --damping nor the table names one.
constexpr double kDefaultDamping = 0.05;

std::string figure(double v) { return significant(v, kRefineDigits); }

std::optional<recordfiles::AccelerationUnit> unitOption(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const auto unit = recordfiles::findAccelerationUnit(*name);
  if (!unit) throw CommandError("--units: " + *name + " is not one of g, m/s2, cm/s2");
  return unit;
}

std::vector<recordfiles::RecordedMotion> readRecords(const RefineOptions& o) {
  const recordfiles::RecordHints hints{unitOption(o.units), o.dt};
  std::vector<recordfiles::RecordedMotion> records;
  std::set<std::string> names;
  for (const fs::path& file : o.records) {
    records.push_back(recordfiles::readRecordedMotion(file, hints));
    // Each refined record is written under its input's name.
    if (!names.insert(records.back().name).second)
      throw CommandError(file.string() + ": a second record named " + records.back().name);
  }
  return records;
}

// A problem file's [target] as gmtool deck writes it into a deck: its
// points, or a design spectrum's at the periods of the problem's grid; for
// the damping the problem matches.
problem::TargetTable problemTarget(const fs::path& file) {
  const std::string text = recordfiles::readFileBytes(file);
  try {
    const problem::ProblemFile p = problem::parseProblem(text);
    problem::checkProblem(p);
    if (!p.target) throw CommandError(file.string() + ": the problem has no [target]");
    problem::TargetCurve curve{"[target]", p.motion.damping.front().value, {}, {}};
    for (const problem::TargetPoint& point : problem::planDeck(p).target) {
      curve.periods.push_back(point[0].value);
      curve.psv.push_back(point[1].value);
    }
    const size_t line = static_cast<size_t>(p.target->origin.line);
    return {file.string(), {std::move(curve)}, line, line, line};
  } catch (const problem::ProblemError& error) {
    const std::string line = error.origin.line > 0 ? ":" + std::to_string(error.origin.line) : "";
    throw CommandError(file.string() + line + ": " + error.what());
  }
}

// A table (CSV) or, for a .toml file, a problem file's target.
problem::TargetTable readTarget(const fs::path& file) {
  return file.extension() == ".toml" ? problemTarget(file) : problem::readTargetTable(file);
}

// --damping, or the table's dampings, or 5 % for a table that names none.
std::vector<double> chooseDampings(const RefineOptions& o, const problem::TargetTable& table) {
  if (!o.damping.empty()) return o.damping;
  std::vector<double> named;
  for (const problem::TargetCurve& c : table.curves)
    if (c.damping) named.push_back(*c.damping);
  if (named.empty()) return {kDefaultDamping};
  std::sort(named.begin(), named.end());
  return named;
}

double longestStep(const std::vector<recordfiles::RecordedMotion>& records) {
  double dt = 0.0;
  for (const recordfiles::RecordedMotion& r : records) dt = std::max(dt, r.dt);
  return dt;
}

// --band, checked against every record's step and the target's coverage; by
// default the periods every damping's curve covers from 4 dt of the
// coarsest record up.
Range chooseBand(const RefineOptions& o, const problem::TargetTable& table,
                 const std::vector<const problem::TargetCurve*>& curves,
                 const std::vector<recordfiles::RecordedMotion>& records) {
  for (const recordfiles::RecordedMotion& r : records)
    if (!(r.dt > 0.0)) throw CommandError(r.name + ": no time step");
  const double shortest = kSamplesPerShortestPeriod * longestStep(records);
  if (o.band) {
    const Range b = parseRange(*o.band, "--band");
    if (!(b.lo > 0.0 && b.hi > b.lo)) throw CommandError("--band: need 0 < LO < HI, got " + *o.band);
    for (const recordfiles::RecordedMotion& r : records)
      if (b.lo < kSamplesPerShortestPeriod * r.dt)
        throw CommandError(r.name + ": period " + figure(b.lo) + " s is shorter than 4 dt = " +
                           figure(kSamplesPerShortestPeriod * r.dt) + " s, which the record cannot resolve");
    for (const problem::TargetCurve* c : curves) problem::requireCoverage(table, *c, b.lo, b.hi);
    return b;
  }
  Range b{shortest, std::numeric_limits<double>::infinity()};
  for (const problem::TargetCurve* c : curves)
    b = {std::max(b.lo, c->periods.front()), std::min(b.hi, c->periods.back())};
  if (!(b.hi > b.lo))
    throw CommandError(table.file + ": the target ends at " + figure(b.hi) + " s, below 4 dt = " +
                       figure(shortest) + " s, the shortest period the records resolve");
  return b;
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
  std::vector<recordfiles::RecordedMotion> records = readRecords(o);
  const problem::TargetTable table = readTarget(*o.target);
  std::vector<double> dampings = chooseDampings(o, table);
  std::vector<const problem::TargetCurve*> curves;
  std::vector<std::pair<double, problem::TargetCurve>> byDamping;
  for (double d : dampings) {
    curves.push_back(&problem::curveForDamping(table, d));
    byDamping.emplace_back(d, *curves.back());
  }
  const Range band = chooseBand(o, table, curves, records);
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
