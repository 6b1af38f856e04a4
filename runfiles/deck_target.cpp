#include "runfiles/deck_target.h"

#include <cmath>
#include <numbers>
#include <string>

#include "runfiles/input_error.h"

namespace runfiles {
namespace {

// Straight line in log-log coordinates through the two points around t.
double psvAt(const groundsim::MotionProblem& p, double t) {
  for (int i = 1; i < p.nresp; ++i) {
    const double x0 = p.xresp(i), x1 = p.xresp(i + 1);
    if (t < x0 || t > x1) continue;
    const double y0 = p.yresp(i), y1 = p.yresp(i + 1);
    const double slope = std::log(y1 / y0) / std::log(x1 / x0);
    return y0 * std::exp(slope * std::log(t / x0));
  }
  throw InputError("the target spectrum does not reach period " + std::to_string(t) + " s");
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

}  // namespace runfiles
