// Response spectra of a sampled ground acceleration, and the period grids
// and interpolation that go with them.
#pragma once

#include <span>
#include <vector>

namespace analysis {

// sd = peak |relative displacement|, psv = w * sd, psa = w^2 * sd with
// w = 2 pi / period; in the units of acc (cm/s2 gives cm, cm/s, cm/s2).
struct SpectrumPoint {
  double period, sd, psv, psa;
};

// One point per period, in the order given (see peakResponse for the
// arguments and their ranges).
std::vector<SpectrumPoint> responseSpectrum(std::span<const double> acc, double dt,
                                            std::span<const double> periods, double damping);

// Periods from `first` to `last` (0 < first <= last), both included, evenly
// spaced in log: the fewest intervals that keep at least `perDecade` (>= 1)
// points per decade. Throws std::invalid_argument otherwise.
std::vector<double> logSpacedPeriods(double first, double last, int perDecade);

// y at `at` on the straight line in log-log through the two points of (x, y)
// nearest to it: x strictly increasing, x and y positive and of the same
// size (>= 1). Beyond the ends the end segment is extended; the caller checks
// coverage. Throws std::invalid_argument for mismatched or empty input.
double interpolateLogLog(std::span<const double> x, std::span<const double> y, double at);

}  // namespace analysis
