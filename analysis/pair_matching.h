// Spectral matching of a pair of horizontal components to an
// orientation-independent target, after Montejo, L. A. (2021), "Response
// spectral matching of horizontal ground motion components to an
// orientation-independent spectrum (RotDnn)", Earthquake Spectra 37(2),
// 1127-1144.
//
// RotD100, by default (PairMethod::direct), is matched by the direct step of
// pair_step.h: one least-squares system for both components' wavelets on
// the pair's largest rotated peaks, with each component's own peak held
// softly to its share of the target (the ratio between the components'
// spectra), with a pga, its ground acceleration held near it, and with a
// correlation limit, the components' correlation drawn inside it.
//
// By components (PairMethod::components, and always for RotD50), at every
// outer iteration the pair's RotDnn spectrum (rotd.h) is taken at the
// matched periods, and each component c is given the target
//   PSA_c(T) * target(T) / RotDnn(T),
// one correction for both, so that the ratio between the components'
// spectra is kept; then the single-component matcher (spectral_matching.h)
// takes its step on each component towards its own target.
//
// Either way the pair is converged when its RotDnn spectrum lies within the
// tolerance at every period of the band: on the points, and at every
// extremum of the RotDnn ratio the search of ratio_extrema.h finds between
// them. Extrema outside the tolerance join the points for the next
// iteration.
//
// Invariants: every state returned has each component brought to rest by
// the drift removal (baseline.h); by components it came out of
// matchSpectrum, which keeps each peak acceleration as the settings ask;
// the direct step holds it by rows of its own and a few steps more, which
// the state kept need not meet (bench/README.md gives the changes
// measured); the two components keep one sampling; the result depends only
// on the inputs.
#pragma once

#include <span>
#include <vector>

#include "analysis/match_band.h"
#include "analysis/rotd.h"
#include "analysis/spectral_matching.h"

namespace analysis {

enum class PairMeasure { rotd50, rotd100 };

// The measure's value of one period of a pair's spectra (a peak relative
// displacement, as RotDPoint's).
double measureOf(const RotDPoint& p, PairMeasure measure);

// The measure at every point's period and damping, in the points' order.
std::vector<double> pairMeasureAt(const ComponentRecord& h1, const ComponentRecord& h2,
                                  std::span<const MatchPoint> points, PairMeasure measure);

// The lowest and highest ratio of the measure to the target over the band,
// at every damping (the records measured as they are: round them first with
// asWritten): the band's scan, and the search of ratio_extrema.h on every
// extremum of the scan within 0.01 of its lowest or highest (a narrowed
// extremum lies far closer than that to its scan value), which `extrema`
// lists. Throws std::invalid_argument as bandExtremes and rotdSpectrum.
BandExtremes pairBandExtremes(const ComponentRecord& h1, const ComponentRecord& h2, const MatchBand& band,
                              PairMeasure measure);

// How RotD100 is matched (see above).
enum class PairMethod { direct, components };

// Each component's own settings: its tolerance, iterations and relaxation
// are the pair's; its peak ground acceleration its own (0: not held).
struct PairSettings {
  MatchSettings h1, h2;
  PairMethod method = PairMethod::direct;  // RotD100 only; RotD50 is matched by components
  // With the direct step, > 0: the components' correlation coefficient
  // (whole record) is drawn inside this limit by a row of the step wherever
  // it lies beyond a share of it (pair_matching.cpp); 0: only measured.
  double correlationLimit = 0.0;
};

struct PairMatchResult {
  MatchResult h1, h2;      // each component's best state, and the adjustments it took
  int rounds = 0;          // outer iterations
  bool converged = false;  // the measure within the tolerance at the points and over the band
  double worst = 0.0;      // largest |measure / target - 1| of the state, over the points and the band
};

// Outer iterations at most, by components.
inline constexpr int kPairRounds = 12;

// Matches the pair (sampled alike, dt > 0) to the target of `points` and
// `band` in the measure; the state kept is the one of smallest worst misfit
// (by the direct step, of those within the tolerance, the one nearest the
// components' PGAs).
// By the direct step, at most four times the settings' maxIterations steps from
// the seeds at rest, six where the state kept is not within the tolerance
// by then; where that fails, a second search from the seeds, which also
// lowers the competing rotated peaks of the points above their targets
// (pair_step.h's competingRows), is kept where it converges. By components, the first iteration matches each
// component whole (matchSpectrum at the pair's tolerance), each later one
// takes a short step of it. Either way extrema of the band outside the
// tolerance join the points, each with its scan neighbours (pointsOutside).
// Throws std::invalid_argument for components sampled differently and as
// matchSpectrum.
PairMatchResult matchPair(std::span<const double> h1, std::span<const double> h2, double dt,
                          std::span<const MatchPoint> points, const MatchBand& band,
                          const PairSettings& settings, PairMeasure measure);

}  // namespace analysis
