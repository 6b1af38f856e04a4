#include "gmtool/record_inputs.h"

#include <algorithm>
#include <limits>

#include "gmtool/command.h"
#include "gmtool/number_text.h"
#include "gmtool/refine.h"
#include "problem/deck_plan.h"
#include "problem/problem_checks.h"
#include "problem/problem_file.h"
#include "recordfiles/file_bytes.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

std::string figure(double v) { return significant(v, kRefineDigits); }

std::optional<recordfiles::AccelerationUnit> unitOption(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const auto unit = recordfiles::findAccelerationUnit(*name);
  if (!unit) throw CommandError("--units: " + *name + " is not one of g, m/s2, cm/s2");
  return unit;
}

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

}  // namespace

std::vector<recordfiles::RecordedMotion> readRecords(const std::vector<fs::path>& files,
                                                     const std::optional<std::string>& units,
                                                     const std::optional<double>& dt) {
  const recordfiles::RecordHints hints{unitOption(units), dt};
  std::vector<recordfiles::RecordedMotion> records;
  for (const fs::path& file : files) records.push_back(recordfiles::readRecordedMotion(file, hints));
  return records;
}

problem::TargetTable readTarget(const fs::path& file) {
  return file.extension() == ".toml" ? problemTarget(file) : problem::readTargetTable(file);
}

void checkDampings(const std::vector<double>& dampings) {
  for (double d : dampings)
    if (!(d > 0.0 && d < 1.0)) throw CommandError("--damping: " + figure(d) + " is not a ratio in (0, 1)");
}

std::vector<double> chooseDampings(const std::vector<double>& asked, const problem::TargetTable& table) {
  if (!asked.empty()) return asked;
  std::vector<double> named;
  for (const problem::TargetCurve& c : table.curves)
    if (c.damping) named.push_back(*c.damping);
  if (named.empty()) return {kDefaultDamping};
  std::sort(named.begin(), named.end());
  return named;
}

double shortestResolvedPeriod(const std::vector<recordfiles::RecordedMotion>& records) {
  double dt = 0.0;
  for (const recordfiles::RecordedMotion& r : records) dt = std::max(dt, r.dt);
  return kSamplesPerShortestPeriod * dt;
}

Range chooseBand(const std::optional<std::string>& band, const problem::TargetTable& table,
                 const std::vector<const problem::TargetCurve*>& curves,
                 const std::vector<recordfiles::RecordedMotion>& records) {
  for (const recordfiles::RecordedMotion& r : records)
    if (!(r.dt > 0.0)) throw CommandError(r.name + ": no time step");
  const double shortest = shortestResolvedPeriod(records);
  if (band) {
    const Range b = parseRange(*band, "--band");
    if (!(b.lo > 0.0 && b.hi > b.lo)) throw CommandError("--band: need 0 < LO < HI, got " + *band);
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

}  // namespace gmtool
