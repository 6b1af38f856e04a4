// The true extremes of a spectral ratio over a band, not only those of the
// periods it was sampled at.
//
// A record's spectrum divided by its target is continuous in the period but
// not smooth: where two peaks of an oscillator's response trade places the
// ratio has a narrow V-shaped dip (or a cusp at its top), which a grid of
// periods can step over. The search samples the ratio on a dense scan, then
// narrows each local minimum and maximum of the scan by golden-section search
// (Kiefer 1953) in log period on the bracket of its two scan neighbours.
// Golden-section search needs only that the ratio be unimodal on the
// bracket, which a V shape or a kink of the log-log target is.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace analysis {

struct RatioPoint {
  double period;  // s
  double ratio;   // spectrum / target
};

struct RatioExtrema {
  RatioPoint lowest;               // smallest ratio over the band
  RatioPoint highest;              // largest ratio over the band
  std::vector<RatioPoint> minima;  // every local minimum, narrowed, by increasing period
  std::vector<RatioPoint> maxima;  // every local maximum, narrowed, by increasing period
};

// The ratio at each of the periods given, in their order (one batch, so the
// spectrum can run its oscillators side by side).
using RatioAt = std::function<std::vector<double>(std::span<const double> periods)>;

// Golden-section rounds per bracket: each keeps 0.618 of the bracket, so 40
// narrow a bracket of two scan intervals to 4e-9 of its width in log period,
// far below any period a spectrum is read at.
inline constexpr int kGoldenRounds = 40;

// Extrema of ratioAt over [scan.front(), scan.back()], scan strictly
// increasing and positive (>= 1 period). The ends of the band count as
// extrema where the ratio falls (or rises) towards them. Every narrowing
// evaluates one period per open bracket per round, all brackets in one batch.
// Throws std::invalid_argument for an empty or non-increasing scan, or a
// ratioAt answer of the wrong size.
RatioExtrema findRatioExtrema(const RatioAt& ratioAt, std::span<const double> scan);

// findRatioExtrema of a record's PSA against `targetPsa` (same units) at
// `damping`, on `perDecade` log-spaced scan periods over [first, last].
RatioExtrema spectrumRatioExtrema(std::span<const double> acc, double dt, double damping,
                                  const std::function<double(double)>& targetPsa, double first, double last,
                                  int perDecade);

}  // namespace analysis
