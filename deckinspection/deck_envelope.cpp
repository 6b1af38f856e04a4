#include "deckinspection/deck_envelope.h"

#include <algorithm>

namespace deckinspection {
namespace {

// Case 0 and 1 reach the level at 2 s (groundsim/envelope.cpp).
constexpr double kCaseOneRise = 2.0;

}  // namespace

double stationaryPart(const LoadedDeck& deck, double length) {
  const groundsim::MotionProblem& p = *deck.problem;
  if (p.icase < 2) return std::max(0.0, length - kCaseOneRise);
  if (p.icase == 3) return 0.0;
  if (p.icase == 2 && !(p.trise > 0.0)) return 0.0;
  return std::max(0.0, p.tlevel);
}

}  // namespace deckinspection
