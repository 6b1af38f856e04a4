#include "gmtool/report_records.h"

#include <numbers>
#include <stdexcept>

#include "analysis/spectrum.h"
#include "deckinspection/deck_target.h"
#include "gmtool/command.h"
#include "gmtool/number_text.h"
#include "gmtool/record_inputs.h"
#include "reportdata/component_groups.h"

namespace gmtool {
namespace {

using recordfiles::RecordedMotion;

// A report shows one damping: the one asked, or the table's only one.
double chooseDamping(const ReportRequest& request, const problem::TargetTable& table) {
  std::vector<double> asked;
  if (request.damping) asked.push_back(*request.damping);
  checkDampings(asked);
  const std::vector<double> dampings = chooseDampings(asked, table);
  if (dampings.size() == 1) return dampings.front();
  std::string named;
  for (double d : dampings) named += (named.empty() ? "" : ", ") + significant(d);
  throw CommandError("--damping: " + table.file + " holds targets for the dampings " + named +
                     "; a report shows one, give --damping D");
}

std::string sampling(const RecordedMotion& r) {
  return significant(r.dt) + " s step, " + std::to_string(r.samples.size()) + " samples";
}

bool sampledAlike(const RecordedMotion& a, const RecordedMotion& b) {
  return a.dt == b.dt && a.samples.size() == b.samples.size();
}

// Components first, group by group, then the whole suite on one time axis.
void requireCommonSampling(const std::vector<RecordedMotion>& records, int components) {
  if (components > 1) {
    try {
      reportdata::groupConsecutiveMotions(records.size(), components);
    } catch (const std::invalid_argument& e) {
      throw CommandError(std::string("--components: ") + e.what());
    }
    const auto size = static_cast<size_t>(components);
    for (size_t i = 0; i < records.size(); ++i) {
      const RecordedMotion& h1 = records[i - i % size];
      if (!sampledAlike(h1, records[i]))
        throw CommandError("--components: group " + std::to_string(i / size + 1) + ": " + records[i].name +
                           " (" + sampling(records[i]) + ") is not sampled as " + h1.name + " (" +
                           sampling(h1) + "); components must share their step and length");
    }
  }
  for (const RecordedMotion& r : records)
    if (!sampledAlike(records.front(), r))
      throw CommandError(r.name + " (" + sampling(r) + ") is not sampled as " + records.front().name + " (" +
                         sampling(records.front()) +
                         "); a report draws its records on one time axis, so they must share their step "
                         "and length");
}

// PSA in g at a period: the curve's pseudo-velocity interpolated log-log, as
// a deck's target is (deckinspection::targetPsa).
std::function<double(double)> targetPsaG(problem::TargetCurve curve) {
  return [curve = std::move(curve)](double t) {
    const double omega = 2.0 * std::numbers::pi / t;
    return analysis::interpolateLogLog(curve.periods, curve.psv, t) * omega / deckinspection::kDeckGravity;
  };
}

std::string recordsTitle(const std::vector<RecordedMotion>& records, const std::filesystem::path& target) {
  return std::to_string(records.size()) + (records.size() == 1 ? " recorded motion" : " recorded motions") +
         " against " + target.filename().string();
}

}  // namespace

RecordsReport readRecordsReport(const ReportRequest& request, std::ostream& warnings) {
  if (!request.target) throw CommandError("--records needs --target FILE.csv or PROBLEM.toml");
  if (!request.out) throw CommandError("--records needs --out OUT");
  std::vector<RecordedMotion> records = readRecords(request.records, request.units, request.dt);
  const problem::TargetTable table = readTarget(*request.target);
  const double damping = chooseDamping(request, table);
  const problem::TargetCurve& curve = problem::curveForDamping(table, damping);
  const Range band = chooseBand(request.band, table, {&curve}, records);
  requireCommonSampling(records, request.options.components);
  const double shortest = shortestResolvedPeriod(records);
  if (!request.band && curve.periods.front() < shortest)
    warnings << "gmtool report: warning: " << table.file << ": the target's periods from "
             << significant(curve.periods.front()) << " s to 4 dt = " << significant(shortest)
             << " s are skipped, the records cannot resolve them\n";
  RecordsReport out;
  reportdata::RecordSuite& s = out.suite;
  s.title = recordsTitle(records, *request.target);
  s.dt = records.front().dt;
  s.damping = damping;
  s.periods = analysis::logSpacedPeriods(band.lo, band.hi, reportdata::kDensePerDecade);
  s.target = targetPsaG(curve);
  s.targetPoints = static_cast<int>(curve.periods.size());
  for (RecordedMotion& r : records) {
    s.files.push_back(r.name);
    s.motions.push_back(std::move(r.samples));
  }
  out.band = {band.lo, band.hi};
  return out;
}

}  // namespace gmtool
