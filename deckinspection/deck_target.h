// The deck's own target spectrum at any periods: its points (pseudo-velocity,
// cm/s) joined by straight lines in log-log coordinates, as groundsim
// interpolates them onto its grid, given as pseudo-acceleration in g.
#pragma once

#include <span>
#include <vector>

#include "deckinspection/deck_load.h"
#include "groundsim/constants.h"

namespace deckinspection {

// cm/s2 per g: the deck's own factor (its pga is entered in g and multiplied by it).
constexpr double kDeckGravity = groundsim::kGravity;

bool hasTarget(const LoadedDeck& deck);
// Periods in s; throws recordfiles::InputError naming the period when one lies outside the target's points.
std::vector<double> targetPsa(const LoadedDeck& deck, std::span<const double> periods);

}  // namespace deckinspection
