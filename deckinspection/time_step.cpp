#include "deckinspection/time_step.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/sampling.h"
#include "deckinspection/explain_format.h"

namespace deckinspection {
namespace {

using explain::approx;
using explain::at;
using explain::num;
using explain::str;

const ReadField* lastField(const std::vector<ReadStatement>& statements, const std::string& name) {
  const ReadField* found = nullptr;
  for (const ReadStatement& s : statements)
    for (const ReadField& f : s.fields)
      if (f.info.name == name) found = &f;
  return found;
}

DeckWarning warningAt(const ReadField* f, const char* kind, const char* field, std::string message) {
  if (f == nullptr) return {kind, 0, 0, 0, field, std::move(message)};
  return {kind, f->line, f->firstColumn, f->lastColumn(), field, std::move(message)};
}

template <class A>
double smallest(const A& values, int count) {
  double least = std::numeric_limits<double>::infinity();
  for (int i = 1; i <= count; ++i) least = std::min(least, at(values, i));
  return least;
}

int gridPeriodsBelow(const groundsim::MotionProblem& p, double period) {
  int below = 0;
  for (int i = 1; i <= p.nper; ++i) below += at(p.tper, i) < period;
  return below;
}

std::string millisecondsHint(double dt) {
  if (dt < analysis::kStepThatMeantMilliseconds) return "";
  return ". dt is in seconds: " + num(dt) + " ms is " + approx(dt / 1000.0) + " s";
}

std::string resolvedCount(const groundsim::MotionProblem& p, double resolved) {
  const int below = gridPeriodsBelow(p, resolved);
  return str(below) + " of the " + str(p.nper) + " grid periods " + (below == 1 ? "lies" : "lie") +
         " below 4 dt = " + approx(resolved) +
         " s, the shortest period a record resolves with four samples a cycle";
}

// Periods below the Nyquist period are absent from every record; the grid
// there cannot be matched, and a target there is aimed at in vain.
void warnBelowNyquist(const groundsim::MotionProblem& p, bool anyTarget, const ReadField* dt,
                      std::vector<DeckWarning>& out) {
  const double nyquist = analysis::nyquistPeriod(p.dt);
  const double grid = smallest(p.tper, p.nper);
  const double target = anyTarget ? smallest(p.xresp, p.nresp) : std::numeric_limits<double>::infinity();
  const bool gridBelow = grid < nyquist, targetBelow = target < nyquist;
  if (!gridBelow && !targetBelow) return;
  std::string starts = gridBelow ? "the grid starts at " + num(grid) + " s" : "";
  if (targetBelow)
    starts += (gridBelow ? " and the target at " : "the target starts at ") + num(target) + " s";
  std::string m = "record 4: `dt` = " + num(p.dt) +
                  " s samples no period shorter than its Nyquist period 2 dt = " + approx(nyquist) +
                  " s, but " + starts + ", where the records can hold nothing";
  if (gridBelow) m += "; " + resolvedCount(p, analysis::shortestResolvedPeriod(p.dt));
  out.push_back(warningAt(dt, "below-nyquist", "dt", m + millisecondsHint(p.dt)));
}

// Grid periods between the Nyquist period and 4 dt are in the record, but
// with too few samples a cycle for their response to be matched.
void warnUnresolved(const groundsim::MotionProblem& p, const ReadField* dt, std::vector<DeckWarning>& out) {
  const double resolved = analysis::shortestResolvedPeriod(p.dt);
  const double grid = smallest(p.tper, p.nper);
  if (grid < analysis::nyquistPeriod(p.dt) || !(grid < resolved)) return;
  out.push_back(warningAt(
      dt, "unresolved-periods", "dt",
      "record 4: `dt` = " + num(p.dt) + " s is too coarse for the grid, which starts at " + num(grid) +
          " s: " + resolvedCount(p, resolved) + "; take dt of at most a quarter of the shortest period (" +
          approx(grid / analysis::kSamplesPerResolvedPeriod) + " s), or start the grid at " +
          approx(resolved) + " s" + millisecondsHint(p.dt)));
}

// groundsim takes duration / dt + 1 samples, truncated: a duration between
// two steps loses what lies past the last whole one.
void warnDurationCut(const groundsim::MotionProblem& p, int naccg, const ReadField* duration,
                     std::vector<DeckWarning>& out) {
  const double cut = analysis::durationCut(p.duration, p.dt, naccg);
  if (cut == 0.0) return;
  const double end = analysis::lastSampleTime(p.dt, naccg);
  out.push_back(warningAt(
      duration, "duration-cut", "duration",
      "record 3: `duration` = " + num(p.duration) + " s is not a whole number of steps of dt = " + num(p.dt) +
          " s: groundsim takes trunc(duration / dt + 1) = " + str(naccg) +
          " samples, so every record ends at " + approx(end) + " s and the last " + approx(cut) +
          " s are not generated; give a multiple of dt, such as " + (end > 0.0 ? approx(end) + " or " : "") +
          approx(static_cast<double>(naccg) * p.dt) + " s"));
}

}  // namespace

std::vector<DeckWarning> timeStepWarnings(const groundsim::MotionProblem& p, int naccg, bool anyTarget,
                                          const std::vector<ReadStatement>& statements) {
  std::vector<DeckWarning> out;
  const ReadField* dt = lastField(statements, "dt");
  warnBelowNyquist(p, anyTarget, dt, out);
  warnUnresolved(p, dt, out);
  warnDurationCut(p, naccg, lastField(statements, "duration"), out);
  return out;
}

}  // namespace deckinspection
