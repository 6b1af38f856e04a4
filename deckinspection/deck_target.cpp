#include "deckinspection/deck_target.h"

#include <cmath>
#include <numbers>
#include <string>

#include "analysis/spectrum.h"
#include "recordfiles/input_error.h"

namespace deckinspection {
namespace {

// The target's points as read, in period order.
std::span<const double> points(const groundsim::Array1<double, groundsim::kMaxTargetPoints>& a, int n) {
  return {a.raw(), static_cast<size_t>(n)};
}

double psvAt(const groundsim::MotionProblem& p, double t) {
  const std::span<const double> x = points(p.xresp, p.nresp), y = points(p.yresp, p.nresp);
  if (t < x.front() || t > x.back())
    throw recordfiles::InputError("the target spectrum (" + std::to_string(x.front()) + " to " +
                                  std::to_string(x.back()) + " s) does not reach period " +
                                  std::to_string(t) + " s");
  return analysis::interpolateLogLog(x, y, t);
}

}  // namespace

bool hasTarget(const LoadedDeck& deck) { return deck.problem->nresp > 0; }

std::vector<double> targetPsa(const LoadedDeck& deck, std::span<const double> periods) {
  std::vector<double> psa;
  psa.reserve(periods.size());
  for (double t : periods) {
    const double omega = 2.0 * std::numbers::pi / t;
    psa.push_back(psvAt(*deck.problem, t) * omega / kDeckGravity);
  }
  return psa;
}

}  // namespace deckinspection
