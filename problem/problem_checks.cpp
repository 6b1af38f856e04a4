#include "problem/problem_checks.h"

#include <charconv>
#include <memory>

#include "groundsim/deck_format.h"
#include "groundsim/matching.h"
#include "groundsim/problem.h"
#include "groundsim/synthesis.h"
#include "groundsim/target.h"
#include "problem/field_text.h"

namespace problem {
namespace {

bool isDesign(const std::optional<TargetSection>& target) {
  return target && !std::holds_alternative<PointsTarget>(target->form);
}

// groundsim's own record-length check: the record and twice the longest
// period of free vibration after it must stay below the sample capacity.
class RecordLength {
 public:
  RecordLength(double dt, double longestPeriod)
      : problem_(std::make_unique<groundsim::MotionProblem>()),
        state_(std::make_unique<groundsim::MotionState>()) {
    problem_->dt = dt;
    problem_->nper = 1;
    problem_->tper(1) = longestPeriod;
  }
  int samples(double duration) const {
    problem_->duration = duration;
    return groundsim::sampleCount(*problem_);
  }
  bool fits(double duration) const {
    state_->naccg = samples(duration);
    return groundsim::recordFits(*problem_, *state_);
  }

 private:
  std::unique_ptr<groundsim::MotionProblem> problem_;
  std::unique_ptr<groundsim::MotionState> state_;
};

// The longest duration that fits, as the shortest text that still gives its
// sample count and fits; nullopt when not even two samples fit.
std::optional<std::string> longestFittingDuration(const RecordLength& check, double dt) {
  if (!check.fits(dt)) return std::nullopt;
  // Invariant: a record of `low` samples fits, one of `high` does not (the
  // full capacity never does, for it leaves no room after the record).
  int low = 2, high = groundsim::kMaxSamples;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (check.fits((mid - 1) * dt)) {
      low = mid;
    } else {
      high = mid;
    }
  }
  const double duration = (low - 1) * dt;
  char buffer[32];
  for (int digits = 1; digits <= 17; ++digits) {
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, duration, std::chars_format::general, digits);
    double value = 0.0;
    std::from_chars(buffer, end.ptr, value);
    if (check.samples(value) == low && check.fits(value)) return std::string(buffer, end.ptr);
  }
  return shown(duration);
}

void checkRecordLength(const MotionSection& motion, const GridSpan& span) {
  const RecordLength check(motion.dt.value, span.longest);
  if (check.fits(motion.duration.value)) return;
  const std::string rule = "at dt " + shown(motion.dt.value) +
                           " s the record and twice the longest grid period (" + shown(span.longest) +
                           " s) must stay below 8000 samples, or groundsim skips the problem";
  const std::optional<std::string> longest = longestFittingDuration(check, motion.dt.value);
  if (!longest)
    throw ProblemError(motion.duration.origin,
                       "no duration fits: " + rule + "; shorten the grid or lengthen dt");
  throw ProblemError(motion.duration.origin, shown(motion.duration.value) + " s is too long: " + rule +
                                                 "; the longest duration that fits is " + *longest + " s");
}

void checkCovers(const std::vector<Pair>& points, double low, double high, std::string_view what,
                 std::string_view unit) {
  const Pair& first = points.front();
  const Pair& last = points.back();
  if (first.x.value > low)
    throw ProblemError(first.x.origin, "the " + std::string(what) + " starts at " + shown(first.x.value) +
                                           " " + std::string(unit) + ", above the grid's lowest " +
                                           shown(low) + " " + std::string(unit) +
                                           ": it must start at or below it");
  if (last.x.value < high)
    throw ProblemError(last.x.origin, "the " + std::string(what) + " ends at " + shown(last.x.value) + " " +
                                          std::string(unit) + ", below the grid's highest " + shown(high) +
                                          " " + std::string(unit) + ": it must end at or above it");
}

// The grid's frequencies as groundsim forms them from its periods.
std::pair<double, double> frequencySpan(const GridSpan& span) {
  auto p = std::make_unique<groundsim::MotionProblem>();
  p->nper = 2;
  p->tper(1) = span.shortest;
  p->tper(2) = span.longest;
  groundsim::buildFrequencyGrid(*p);
  return {p->wgrid(1), p->wgrid(2)};
}

void checkSources(const ProblemFile& p) {
  const GridSection& grid = p.grid;
  const bool listedDensity = p.density.source == DensitySource::listed;
  if (listedDensity && !grid.listed)
    throw ProblemError(
        {"density.source", p.density.origin.line, 0},
        "\"listed\" takes the densities of a listed grid, but the grid is generated (first, last, count)");
  if (listedDensity && !grid.densitiesOrigin)
    throw ProblemError({"density.source", p.density.origin.line, 0},
                       "\"listed\" needs grid.densities, one per period");
  const std::string unused = "has no effect unless [density] has source = \"listed\"";
  if (!listedDensity && grid.densitiesOrigin) throw ProblemError(*grid.densitiesOrigin, unused);
  if (!listedDensity && !grid.overrides.empty())
    throw ProblemError(grid.overrides.front().period.origin, unused);
  if (!listedDensity && !grid.scales.empty()) throw ProblemError(grid.scales.front().from.origin, unused);
  if (!p.target && (p.density.source == DensitySource::derived || p.motion.cycles.value > 1))
    throw ProblemError(
        {"target", 0, 0},
        "missing: the density is derived from the target and the matching cycles aim at it; only a "
        "single cycle from density points or listed densities needs none");
}

void checkOverrides(const GridSection& grid) {
  for (const Override& o : grid.overrides) {
    if (o.period.value > groundsim::kEndOfOverrides)
      throw ProblemError(o.period.origin,
                         "overrides reach only periods up to " + shown(groundsim::kEndOfOverrides) + " s");
    bool onGrid = false;
    for (const Real& t : grid.periods) onGrid = onGrid || t.value == o.period.value;
    if (!onGrid) throw ProblemError(o.period.origin, shown(o.period.value) + " s is not one of grid.periods");
  }
}

void checkEnvelope(const ProblemFile& p) {
  const EnvelopeSection& e = p.envelope;
  if (e.shape.value != Shape::trapezoid) return;
  const double level = e.level ? e.level->value : 0.0;
  if (!(e.rise->value + level < p.motion.duration.value))
    throw ProblemError(e.level ? e.level->origin : e.rise->origin,
                       "rise + level (" + shown(e.rise->value + level) + " s) must stay below the duration " +
                           shown(p.motion.duration.value) + " s, where the trapezoid returns to 0");
}

void checkTarget(const ProblemFile& p, const GridSpan& span) {
  if (!p.target) {
    if (!p.motion.pga)
      throw ProblemError({"motion.pga", 0, 0}, "missing (needed unless the target is a design spectrum)");
    return;
  }
  if (!p.motion.pga && !isDesign(p.target))
    throw ProblemError({"motion.pga", 0, 0}, "missing (needed unless the target is a design spectrum)");
  if (const auto* points = std::get_if<PointsTarget>(&p.target->form))
    checkCovers(points->points, span.shortest, span.longest, "target", "s");
  constexpr double kAsceDamping = 0.05;  // ASCE 7-16 11.4.6 gives the spectrum for 5 % damping
  if (std::holds_alternative<Asce7Target>(p.target->form) && p.motion.damping.front().value != kAsceDamping)
    throw ProblemError(
        p.motion.damping.front().origin,
        "the ASCE 7 design spectrum holds for 5 % damping (0.05), the damping that is matched");
}

}  // namespace

GridSpan gridSpan(const GridSection& grid) {
  if (grid.listed) return {grid.periods.front().value, grid.periods.back().value};
  return {grid.first.value, grid.last.value};
}

void checkProblem(const ProblemFile& p) {
  const GridSpan span = gridSpan(p.grid);
  checkSources(p);
  checkOverrides(p.grid);
  checkEnvelope(p);
  checkTarget(p, span);
  if (p.density.source == DensitySource::points) {
    const auto [low, high] = frequencySpan(span);
    checkCovers(p.density.points, low, high, "density", "rad/s");
  }
  const double shortest = p.grid.shortest ? p.grid.shortest->value : span.shortest;
  const double longest = p.grid.longest ? p.grid.longest->value : span.longest;
  if (shortest > longest)
    throw ProblemError(
        p.grid.shortest ? p.grid.shortest->origin : p.grid.longest->origin,
        "shortest (" + shown(shortest) + " s) must not exceed longest (" + shown(longest) + " s)");
  checkRecordLength(p.motion, span);
}

}  // namespace problem
