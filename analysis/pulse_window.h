// Spectral matching that keeps a near-fault record's velocity pulse: the
// target is matched at every period of the band except a window around the
// pulse's period, so that no wavelet of the pulse's own periods is added and
// the pulse keeps its peak velocity, period and shape. Near-fault design
// asks for that (matching is not to remove the forward-directivity pulse);
// inside the window the spectrum is the pulse's, above the target as a
// pulse-like record's is.
#pragma once

#include <span>
#include <vector>

#include "analysis/match_band.h"
#include "analysis/pulse_hold.h"
#include "analysis/spectral_matching.h"

namespace analysis {

// The periods left unmatched: (period / factor, period * factor), open.
struct PulseWindow {
  double lo = 0.0, hi = 0.0;  // s
};

// Throws std::invalid_argument unless period > 0 and factor > 1.
PulseWindow pulseWindow(double period, double factor);

bool insideWindow(const PulseWindow& w, double period);

// The points whose periods lie outside the window.
std::vector<MatchPoint> pointsOutsideWindow(std::span<const MatchPoint> points, const PulseWindow& w);

// The band's parts outside the window: none, one or two bands of the same
// target, scan and dampings.
std::vector<MatchBand> bandsOutsideWindow(const MatchBand& band, const PulseWindow& w);

// The extremes of the ratio over several bands together: the lowest and
// highest over all, every extremum of each. Throws std::invalid_argument
// for no bands.
BandExtremes bandsExtremes(std::span<const double> acc, double dt, std::span<const MatchBand> bands);

// matchSpectrumChecked over several bands: matchSpectrum on the points and,
// once that converges, rounds in which the extrema outside the tolerance in
// each band join the points (held within that band) and matching continues
// from the current record at half steps (at most 10 adjustments a pass), for
// at most kCheckRounds rounds, and from the seed again with the later passes
// where those end outside (matchCheckedFromSeed). Its rounds run
// matchSpectrum's eight passes where matchSpectrumChecked's run the two
// that weigh the energy, the only ones its interface offers. The state
// kept has the smallest worst misfit over the points and the bands;
// converged means that is within the tolerance.
// Throws as matchSpectrum, and std::invalid_argument for no bands.
MatchResult matchSpectrumInBands(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                 std::span<const MatchBand> bands, const MatchSettings& settings);

struct HeldMatch {
  MatchResult match;
  // The result keeps the seed's pulse: as the classification extracts it,
  // within 10 % of the seed's PGV and 5 % of its period (refinement's goal).
  // False where the pulse was released, or held but moved all the same.
  bool held = false;
  bool alongPeriodOnly = false;  // kept by PulseHold::alongPeriodOnly
};

// matchSpectrumInBands with the seed's pulse held (pulse_hold.h): every
// state matching reaches is held before it is searched; the rounds end at
// once when the first held state misses the target by far (the target then
// asks for a change along the pulse), and the starts from the seed once one
// ends farther than 1.5 times the nearest before it. Where the pulse the
// classification extracts from the result moved from the seed's by more
// than 5 % in PGV or 2.5 % in period (another wavelet raised past the
// seed's: the hold is first order), the match runs again with that wavelet
// held too (PulseHold::alsoHolding), at most twice; the converged result
// whose pulse moved least is kept, else the one whose pulse moved least.
// Each hold below is run so. Kept, in turn: the held result, converged
// with its pulse kept (held); the result held along period alone
// (PulseHold::alongPeriodOnly), converged with its pulse kept (a 1 s pulse
// on EC8 type 1 ground B at 2 % damping: held along both, converged with
// its PGV read 12.8 % lower; along period alone, +5.1 %); the held result,
// then the weaker hold's, converged with the pulse moved (a converged
// match is not given up for the pulse; not held then); otherwise
// matchSpectrumInBands without the hold, when that converges (the pulse
// then changes as matching outside the window changes it); otherwise the
// first held result, or the weaker hold's where the first missed the
// target by far and the weaker's is nearer. The first is kept otherwise,
// nearer or not: the weaker hold lets the pulse move (on
// bench/pulse_sweep.cpp's eurocode-8 backgrounds a 0.5 s pulse's PGV by
// 10.8 %). Its iterations count every match run. Throws as
// matchSpectrumInBands.
HeldMatch matchHoldingPulse(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                            std::span<const MatchBand> bands, const MatchSettings& settings,
                            const PulseHold& hold);

}  // namespace analysis
