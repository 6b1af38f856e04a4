#include "problem/problem_checks.h"

#include <charconv>
#include <memory>
#include <optional>

#include "analysis/sampling.h"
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

std::string millisecondsHint(double dt) {
  if (dt < analysis::kStepThatMeantMilliseconds) return "";
  return " (dt is in seconds: " + shown(dt) + " ms is " + shownRounded(dt / 1000.0) + " s)";
}

std::string wholeGridStep(const GridSpan& span) {
  return "dt of at most " + shownRounded(span.shortest / analysis::kSamplesPerResolvedPeriod) +
         " s resolves the whole grid";
}

// A dt typed in milliseconds (10 for 10 ms) shows here: its records resolve
// no period of the grid, so nothing of the matching would mean anything.
void checkTimeStep(const MotionSection& motion, const GridSpan& span) {
  const double dt = motion.dt.value;
  const double resolved = analysis::shortestResolvedPeriod(dt);
  if (!(span.longest < resolved)) return;
  throw ProblemError(motion.dt.origin,
                     shown(dt) + " s is too coarse for every period of the grid, " + shown(span.shortest) +
                         " to " + shown(span.longest) +
                         " s: a record resolves periods from four samples a cycle, 4 dt = " +
                         shownRounded(resolved) + " s; " + wholeGridStep(span) + millisecondsHint(dt));
}

// Grid periods below 4 dt are in the records with too few samples a cycle
// (or, below 2 dt, not at all) for their response to be matched.
std::optional<ProblemWarning> coarseStepWarning(const MotionSection& motion, const GridSpan& span) {
  const double dt = motion.dt.value;
  const double nyquist = analysis::nyquistPeriod(dt), resolved = analysis::shortestResolvedPeriod(dt);
  if (!(span.shortest < resolved)) return std::nullopt;
  const std::string starts = "the grid starts at " + shown(span.shortest) + " s";
  const std::string reason =
      span.shortest < nyquist
          ? "records at dt " + shown(dt) +
                " s hold no period below the Nyquist period 2 dt = " + shownRounded(nyquist) + " s, yet " +
                starts + ": its shortest periods are never matched"
          : shown(dt) + " s resolves periods from four samples a cycle, 4 dt = " + shownRounded(resolved) +
                " s, but " + starts + ": its shortest periods are matched on too few samples";
  return ProblemWarning{motion.dt.origin, reason + "; " + wholeGridStep(span) + millisecondsHint(dt)};
}

// Target periods below the Nyquist period are in no record; a grid below it
// is warned of already, and the target covers the grid.
std::optional<ProblemWarning> targetBelowNyquist(const ProblemFile& p, const GridSpan& span) {
  const auto* points = p.target ? std::get_if<PointsTarget>(&p.target->form) : nullptr;
  const double dt = p.motion.dt.value;
  const double nyquist = analysis::nyquistPeriod(dt);
  if (points == nullptr || !(points->points.front().x.value < nyquist) || span.shortest < nyquist)
    return std::nullopt;
  const Real& first = points->points.front().x;
  return ProblemWarning{first.origin, "the target starts at " + shown(first.value) +
                                          " s, below the Nyquist period 2 dt = " + shownRounded(nyquist) +
                                          " s, where records at dt " + shown(dt) +
                                          " s hold nothing: that part of the target is never matched"};
}

// groundsim takes duration / dt + 1 samples, truncated, from time 0.
std::optional<ProblemWarning> durationCutWarning(const MotionSection& m, const GridSpan& span) {
  const RecordLength check(m.dt.value, span.longest);
  const int samples = check.samples(m.duration.value);
  const double cut = analysis::durationCut(m.duration.value, m.dt.value, samples);
  if (cut == 0.0) return std::nullopt;
  const double end = analysis::lastSampleTime(m.dt.value, samples);
  return ProblemWarning{
      m.duration.origin,
      shown(m.duration.value) + " s is not a whole number of steps of dt " + shown(m.dt.value) +
          " s: groundsim's records end at " + shownRounded(end) + " s (" + std::to_string(samples) +
          " samples) and leave the last " + shownRounded(cut) + " s out; give a multiple of dt, such as " +
          (end > 0.0 ? shownRounded(end) + " or " : "") + shownRounded(samples * m.dt.value) + " s"};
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
                       "rise + level (" + shownRounded(e.rise->value + level) +
                           " s) must stay below the duration " + shown(p.motion.duration.value) +
                           " s, where the trapezoid returns to 0");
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
  checkTimeStep(p.motion, span);
  checkRecordLength(p.motion, span);
}

std::vector<ProblemWarning> problemWarnings(const ProblemFile& p) {
  const GridSpan span = gridSpan(p.grid);
  std::vector<ProblemWarning> out;
  for (const std::optional<ProblemWarning>& w :
       {coarseStepWarning(p.motion, span), targetBelowNyquist(p, span), durationCutWarning(p.motion, span)})
    if (w) out.push_back(*w);
  return out;
}

}  // namespace problem
