#include "deckinspection/record_length.h"

#include <memory>
#include <string>

#include "deckinspection/explain_format.h"
#include "groundsim/matching.h"

namespace deckinspection {
namespace {

using explain::approx;
using explain::at;
using explain::num;
using explain::str;

// The record and its free-vibration tail must stay below this many samples.
constexpr int kRecordLimit = 8000;

}  // namespace

int longestFittingRecord(const groundsim::MotionProblem& p) {
  auto state = std::make_unique<groundsim::MotionState>();
  int lo = 0, hi = kRecordLimit;  // fits(lo) or lo == 0; !fits(hi)
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    state->naccg = mid;
    if (groundsim::recordFits(p, *state)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

DeckWarning abandonedWarning(const groundsim::MotionProblem& p, int problem, int naccg, size_t nextLine) {
  const double longest = at(p.tper, p.nper);
  const double tail = (longest * 2.0) / p.dt;
  std::string m = "problem " + str(problem) + " is abandoned by the record-length check: " + str(naccg) +
                  " samples (duration " + num(p.duration) + " s at dt " + num(p.dt) +
                  " s) plus twice the longest period " + approx(longest) + " s over dt (" + approx(tail) +
                  ") are not below " + str(kRecordLimit) +
                  ". groundsim writes nothing for it, says nothing, and reads line " +
                  str(static_cast<long long>(nextLine)) + " on as the title of a new problem. ";
  const int fits = longestFittingRecord(p);
  if (fits >= 1) {
    m += "The longest duration that fits is " + approx(static_cast<double>(fits - 1) * p.dt) + " s (" +
         str(fits) + " samples); or lengthen dt or shorten the grid.";
  } else {
    m += "No duration fits this grid and time step: lengthen dt or shorten the grid.";
  }
  return {"abandoned-problem", 0, 0, 0, "duration", m};
}

}  // namespace deckinspection
