#include "deckinspection/deck_summary.h"

#include <cmath>

#include "deckinspection/deck_target.h"
#include "deckinspection/deck_title.h"
#include "recordfiles/input_error.h"

namespace deckinspection {
namespace {

void require(bool ok, const std::string& deckName, const std::string& problem) {
  if (!ok) throw recordfiles::InputError(deckName + ": " + problem);
}

}  // namespace

DeckSummary summarizeDeck(const LoadedDeck& deck, const std::string& deckName) {
  const groundsim::MotionProblem& p = *deck.problem;
  DeckSummary s;
  s.title = deckTitle(deck);
  s.dt = p.dt;
  s.duration = p.duration;
  s.samples = deck.samplesPerMotion;
  s.motions = deck.motions;
  s.cycles = p.ncycle;
  s.pgaG = p.pga / kDeckGravity;
  s.damping = p.damp(1);
  s.envelopeCase = p.icase;
  s.seed = p.seed;
  s.targetPoints = hasTarget(deck) ? p.nresp : 0;
  for (int i = 1; i <= p.nper; ++i) s.grid.push_back(p.tper(i));

  require(s.motions > 0, deckName, "the deck writes no motions (nmotion or ncycle is not positive)");
  require(s.dt > 0.0 && std::isfinite(s.dt), deckName, "the time step dt must be positive");
  require(s.damping >= 0.0 && s.damping < 1.0, deckName, "damp(1) must lie in [0, 1)");
  require(!s.grid.empty(), deckName, "the period grid is empty");
  for (size_t i = 0; i < s.grid.size(); ++i) {
    require(s.grid[i] > 0.0 && std::isfinite(s.grid[i]), deckName, "the grid periods must be positive");
    require(i == 0 || s.grid[i] > s.grid[i - 1], deckName, "the grid periods must ascend");
  }
  return s;
}

}  // namespace deckinspection
