#include "gmtool/refine_pairs.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/correlation.h"
#include "analysis/seed_scaling.h"
#include "deckinspection/deck_target.h"
#include "gmtool/command.h"
#include "gmtool/number_text.h"
#include "reportdata/code_checks.h"

namespace gmtool {
namespace {

std::string figure(double v) { return significant(v, kRefineDigits); }

std::optional<analysis::PairMeasure> measureNamed(const std::string& name) {
  if (name == "rotd100") return analysis::PairMeasure::rotd100;
  if (name == "rotd50") return analysis::PairMeasure::rotd50;
  if (name == "each") return std::nullopt;
  throw CommandError("--measure: " + name + " is not one of rotd100, rotd50, each");
}

std::string pairName(size_t k, const reportdata::ComponentGroup& g) {
  return "pair " + std::to_string(k + 1) + " (motions " + std::to_string(g.h1 + 1) + " and " +
         std::to_string(g.h2 + 1) + ")";
}

void requireSameSampling(const RefineJob& job, size_t k, const reportdata::ComponentGroup& g) {
  const RefineSeed &h1 = job.seeds[g.h1], &h2 = job.seeds[g.h2];
  try {
    analysis::requireSameSampling({h1.acc, h1.dt}, {h2.acc, h2.dt});
  } catch (const std::invalid_argument& e) {
    std::string names;
    if (!job.recorded.empty()) names = " of " + job.recorded[g.h1].name + " and " + job.recorded[g.h2].name;
    throw CommandError(pairName(k, g) + names + ": " + e.what());
  }
}

std::vector<double> targetsOf(const RefineJob& job) {
  std::vector<double> t;
  for (const analysis::MatchPoint& p : job.points) t.push_back(p.target);
  return t;
}

double peakOf(const recordfiles::Motion& acc) {
  double peak = 0.0;
  for (double a : acc) peak = std::max(peak, std::abs(a));
  return peak;
}

// The measure over the points, its extremes replaced by the true ones over
// the band where those lie further out; and the correlation.
PairPhase phaseOf(std::span<const double> a1, std::span<const double> a2, double dt, const RefineJob& job,
                  analysis::PairMeasure measure) {
  const analysis::ComponentRecord h1{a1, dt}, h2{a2, dt};
  const std::vector<double> m = analysis::pairMeasureAt(h1, h2, job.points, measure);
  PairPhase p;
  for (size_t i = 0; i < m.size(); ++i) {
    const double ratio = m[i] / job.points[i].target;
    if (i == 0 || ratio < p.ratioMin) p.ratioMin = ratio, p.at.minPeriod = job.points[i].period;
    if (i == 0 || ratio > p.ratioMax) p.ratioMax = ratio, p.at.maxPeriod = job.points[i].period;
  }
  const analysis::BandExtremes band = analysis::pairBandExtremes(h1, h2, job.band, measure);
  if (band.lowest.ratio < p.ratioMin) p.ratioMin = band.lowest.ratio, p.at.minPeriod = band.lowest.period;
  if (band.highest.ratio > p.ratioMax) p.ratioMax = band.highest.ratio, p.at.maxPeriod = band.highest.period;
  const analysis::ComponentCorrelation c =
      analysis::componentCorrelation(h1, h2, deckinspection::kDeckGravity);
  p.correlation = c.whole, p.correlationStrong = c.strong;
  return p;
}

}  // namespace

std::optional<PairPlan> planPairs(const RefineOptions& o, const RefineJob& job) {
  if (!o.components) {
    if (o.measure) throw CommandError("--measure goes with --components 2");
    if (o.correlationLimit) throw CommandError("--correlation-limit goes with --components 2");
    return std::nullopt;
  }
  if (*o.components != 2)
    throw CommandError("--components: refine matches pairs of horizontal components, give 2, not " +
                       std::to_string(*o.components));
  PairPlan plan;
  plan.measure = o.measure.value_or("rotd100");
  plan.matched = measureNamed(plan.measure);
  plan.reported = plan.matched.value_or(analysis::PairMeasure::rotd100);
  plan.correlationLimit = o.correlationLimit.value_or(reportdata::srpRules().maxCorrelation);
  if (!(plan.correlationLimit > 0.0 && plan.correlationLimit <= 1.0))
    throw CommandError("--correlation-limit must lie in (0, 1], got " + figure(plan.correlationLimit));
  try {
    plan.groups = reportdata::groupConsecutiveMotions(job.seeds.size(), 2);
  } catch (const std::invalid_argument& e) {
    throw CommandError(std::string("--components 2: ") + e.what());
  }
  for (size_t k = 0; k < plan.groups.size(); ++k) requireSameSampling(job, k, plan.groups[k]);
  return plan;
}

void scalePairsTogether(RefineJob& job, const PairPlan& plan) {
  if (!plan.matched || job.recorded.empty()) return;
  const std::vector<double> targets = targetsOf(job);
  for (const reportdata::ComponentGroup& g : plan.groups) {
    const recordfiles::RecordedMotion &r1 = job.recorded[g.h1], &r2 = job.recorded[g.h2];
    const std::vector<double> m =
        analysis::pairMeasureAt({r1.samples, r1.dt}, {r2.samples, r2.dt}, job.points, *plan.matched);
    const double scale = analysis::logLeastSquaresScale(m, targets);
    for (const auto& [seed, record] : {std::pair{&job.seeds[g.h1], &r1}, std::pair{&job.seeds[g.h2], &r2}}) {
      seed->acc = record->samples;
      for (double& a : seed->acc) a *= scale;
      seed->scale = scale;
      seed->pga = peakOf(seed->acc);
    }
  }
}

std::pair<analysis::MatchResult, analysis::MatchResult> matchOnePair(const RefineJob& job,
                                                                     const RefineOptions& o,
                                                                     const PairPlan& plan, size_t k) {
  const reportdata::ComponentGroup& g = plan.groups[k];
  const RefineSeed &h1 = job.seeds[g.h1], &h2 = job.seeds[g.h2];
  const double tolerance = o.tolerancePercent / 100.0;
  const analysis::PairSettings settings{{tolerance, o.maxIterations, 1.0, h1.pga},
                                        {tolerance, o.maxIterations, 1.0, h2.pga},
                                        analysis::PairMethod::direct,
                                        plan.correlationLimit};
  try {
    analysis::PairMatchResult r =
        analysis::matchPair(h1.acc, h2.acc, h1.dt, job.points, job.band, settings, *plan.matched);
    return {std::move(r.h1), std::move(r.h2)};
  } catch (const std::invalid_argument& e) {
    throw CommandError(pairName(k, g) + ": " + e.what());
  }
}

PairRefinement measurePair(const RefineJob& job, const PairPlan& plan,
                           const std::vector<recordfiles::Motion>& written, double tolerance, size_t k) {
  const reportdata::ComponentGroup& g = plan.groups[k];
  const double dt = job.seeds[g.h1].dt;
  PairRefinement r{g.h1, g.h2, {}, {}, false, false};
  r.before = phaseOf(job.seeds[g.h1].acc, job.seeds[g.h2].acc, dt, job, plan.reported);
  r.after = phaseOf(written[g.h1], written[g.h2], dt, job, plan.reported);
  r.converged = 1.0 - r.after.ratioMin <= tolerance && r.after.ratioMax - 1.0 <= tolerance;
  r.correlationExceeded = std::fabs(r.after.correlation) > plan.correlationLimit;
  return r;
}

std::vector<std::string> pairProblems(const RefineReport& report, const RefineOptions& o) {
  std::vector<std::string> lines;
  const bool matchedAsPair = report.measure != "each";
  for (size_t k = 0; k < report.pairs.size(); ++k) {
    const PairRefinement& p = report.pairs[k];
    const std::string name = pairName(k, {p.h1, p.h2, std::nullopt});
    if (matchedAsPair && !p.converged)
      lines.push_back(name + " did not converge: " + report.reportedMeasure + " ratio " +
                      figure(p.after.ratioMin) + " to " + figure(p.after.ratioMax) +
                      " over the band, tolerance " + figure(o.tolerancePercent) +
                      " %; written in its best state");
    if (p.correlationExceeded)
      lines.push_back(name + ": the components' correlation " + figure(p.after.correlation) +
                      " exceeds the limit " + figure(report.correlationLimit) +
                      " (before: " + figure(p.before.correlation) + ")");
  }
  return lines;
}

}  // namespace gmtool
