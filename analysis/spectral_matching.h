// Time-domain spectral matching of one record by adding wavelets (Al Atik
// and Abrahamson 2010, after Lilhanand and Tseng 1988 and Abrahamson 1992).
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <vector>

namespace analysis {

// One oscillator to match: its peak relative displacement should be
// `target` (unit of acc times s^2).
struct MatchPoint {
  double period;   // s, > 0
  double damping;  // ratio, in (0, 1)
  double target;   // > 0
};

// The share of peakGroundAcceleration that |acc| is held within.
inline constexpr double kPgaHoldMargin = 0.03;

struct MatchSettings {
  double tolerance = 0.05;  // |sd / target - 1| allowed at every point
  int maxIterations = 30;   // adjustments at most
  double relaxation = 1.0;  // share of the solved amplitudes added per adjustment, in (0, 1]
  // > 0: peaks of |acc| more than pgaMargin above it are brought back to
  // it as the spectrum is matched, and a largest |acc| more than pgaMargin
  // below it is raised to it, so the record keeps its peak acceleration.
  double peakGroundAcceleration = 0.0;
  double pgaMargin = kPgaHoldMargin;
  // Peaks of an oscillator above its target, besides its largest, that a
  // step lowers with it where they too lie above it (the largest first).
  size_t competingPeaks = 1;
};

// How the PGA of a result was held: as the settings asked (within their
// pgaMargin, or not at all where they ask for none), within
// kPgaLooseMargin, or not held (matchSpectrumChecked's fallbacks).
enum class PgaHold { asAsked, loosened, released };

struct MatchResult {
  std::vector<double> acc;  // the best state: drift-free, the seed's length
  int iterations = 0;       // adjustments that led to it, over every pass
  bool converged = false;   // every point within the tolerance
  double worst = 0.0;       // largest |sd / target - 1| of it
  PgaHold pgaHold = PgaHold::asAsked;
};

// Throws std::invalid_argument, as matchSpectrum says, for what no match can
// take: a record of fewer than 5 samples, dt <= 0, a tolerance or relaxation
// out of range, a point out of range.
void requireMatchable(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                      const MatchSettings& s);

// The seed is first brought to rest (removeDrift); each adjustment adds
// wavelets and brings the record to rest again, and the best state met is
// returned. A pass runs at most maxIterations adjustments; where it does not
// converge, another runs, up to eight: from the seed, weighing the energy
// each step adds, then also holding the neighbours of points that stay far
// below their target, each with long wavelets and then with Hancock et
// al.'s (wavelet.h); then the four without the energy weight, from the
// closest record the passes weighing the energy reached (so that the
// energy those kept out stays out). The first that
// converges is returned, or the best of all (its iterations count those of
// the passes before it). Throws std::invalid_argument for a record of fewer
// than 5 samples (the least the drift removal leaves free), dt <= 0, a point out of
// range or a record without response.
MatchResult matchSpectrum(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                          const MatchSettings& settings);

// matchSpectrum from its pass `first` (0 .. kMatchPasses - 1) on, as if the
// passes before had been run and had not converged (a pass without the
// energy weight starts from the seed where no pass weighing it runs before
// it); `pass` is the one the
// result came from: the first that converges, else the last. Throws as
// matchSpectrum, and std::invalid_argument for no such pass.
inline constexpr size_t kMatchPasses = 8;
struct PassMatch {
  MatchResult result;
  size_t pass = 0;
};
PassMatch matchSpectrumFromPass(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                const MatchSettings& settings, size_t first);

// What the rounds of a checked match made of a record converged on the
// points: the state they keep (converged and worst over the band too) and
// the adjustments spent, every round counted.
struct CheckedRounds {
  MatchResult best;
  int spent = 0;
};
using CheckRounds = std::function<CheckedRounds(const MatchResult& onPoints)>;

// The search of the checked matches: matchSpectrum's passes from the seed,
// the first that converges on the points handed to `rounds`, which check it
// over the band and continue it. Where the rounds end outside the
// tolerance, the passes go on from the seed after that one: a pass can
// converge on the points in a state whose dips between them the rounds'
// short steps do not close, where a later pass, on another path, ends
// without them. Returns the first result the rounds bring within the
// tolerance, else the one of smallest worst misfit they returned, else (no
// pass converges on the points) matchSpectrum's result; its iterations
// count the passes and rounds run before it too. The starts also end once
// the rounds of one end farther than `stall` times the nearest before it.
MatchResult matchCheckedFromSeed(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                 const MatchSettings& settings, const CheckRounds& rounds,
                                 double stall = std::numeric_limits<double>::infinity());

// Settings of the rounds after the first in a checked match: they continue
// from a record that is close already, where full steps that overshoot add
// energy (Arias intensity) for nothing, so half steps and short passes.
MatchSettings continuedSettings(const MatchSettings& settings);

struct MatchBand;

// matchSpectrum on `points`, then, if it converges there, its result
// searched over the whole band between them (match_band.h), as written: the
// extrema of the ratio outside the tolerance join the points (each
// oscillator once) and matching continues from the current record at half
// steps (the two passes that weigh the energy with long wavelets, of at
// most 10 adjustments each), for at most kBandRounds rounds, fewer where a
// round neither gains nor joins a point; where those end outside the
// tolerance, matching starts again from the seed with the passes after the
// one that converged (matchCheckedFromSeed). Where no pass converges on the
// points, the same rounds continue the closest state if it lies within
// twice the tolerance of its targets. The state kept has
// the smallest worst misfit over the points and the band; converged means
// that is within the tolerance, so that no extremum anywhere in the band
// lies outside. `worst` is that misfit; iterations count every round.
// Where that does not converge, the whole search runs again with up to
// kManyCompetingPeaks competing peaks of each oscillator above its target
// lowered at once (competing_peak.h); where a PGA is held and neither
// converges, the same two run with the PGA held within kPgaLooseMargin,
// then with no PGA held. The first of them that converges with its PGA
// within the hold it ran with is kept (its iterations added to those
// before), else the first that converges at all (PgaHold::released), else
// the first result.
inline constexpr int kBandRounds = 16;
inline constexpr double kPgaLooseMargin = 0.09;
inline constexpr size_t kManyCompetingPeaks = 4;
// The rounds of the pulse window's matches (pulse_window.h), which run all
// eight passes in each.
inline constexpr int kCheckRounds = 8;
MatchResult matchSpectrumChecked(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                 const MatchBand& band, const MatchSettings& settings);

// Largest |sd / target - 1| over the points.
double worstDeviation(std::span<const double> acc, double dt, std::span<const MatchPoint> points);

}  // namespace analysis
