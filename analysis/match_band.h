// Spectral matching, the band between the points: where the spectrum of a
// matched record strays from its target although every point is met.
//
// Between two periods solved on, the ratio of the spectrum to its target
// can dip where two peaks of an oscillator's response trade places. The
// search of ratio_extrema.h finds every local extremum of the ratio over the
// band, on the same peaks the matching uses, at every damping matched; the
// extrema outside the tolerance become points to solve on.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "analysis/ratio_extrema.h"
#include "analysis/spectral_matching.h"

namespace analysis {

// The target over a band of periods, at every damping matched.
struct MatchBand {
  double first = 0.0, last = 0.0;  // s, 0 < first <= last
  int perDecade = 400;             // scan periods per decade before the narrowing
  std::vector<double> dampings;    // ratios in (0, 1)
  // The target peak displacement at a period and damping, as MatchPoint::target.
  std::function<double(double period, double damping)> target;
  // > 0: the record is measured as rounded to multiples of this, as it is
  // written (the last digit of its layout).
  double quantum = 0.0;
};

// One extremum of the ratio at one damping.
struct BandExtremum {
  double period, damping, ratio;
};

// Every local extremum of sd / target over the band, at every damping.
struct BandExtremes {
  BandExtremum lowest, highest;       // over all dampings
  std::vector<BandExtremum> extrema;  // each damping's minima, then its maxima
  double worst = 0.0;                 // largest |ratio - 1|
};

// The record as the band search measures it: rounded to band.quantum, if any.
std::vector<double> asWritten(std::span<const double> acc, double quantum);

// The extremes of a record measured as it is (round it first with asWritten).
// Throws std::invalid_argument for a band without dampings or a target.
BandExtremes bandExtremes(std::span<const double> acc, double dt, const MatchBand& band);

// The extrema outside the tolerance, as points to match, each with the
// periods one scan step either side of it (within the band): the V where two
// peaks trade places moves as its bottom is raised, and its sides held to
// the target keep it from opening again beside.
std::vector<MatchPoint> pointsOutside(const BandExtremes& extremes, const MatchBand& band, double tolerance);

}  // namespace analysis
