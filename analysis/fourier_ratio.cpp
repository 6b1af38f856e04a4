#include "analysis/fourier_ratio.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace analysis {
namespace {

// Half a third of an octave, as a frequency factor.
const double kHalfThirdOctave = std::exp2(1.0 / 6.0);

// Zero padding: at least this many times the record, so that the lowest
// frequencies reported still have neighbours to smooth over.
constexpr size_t kPaddingFactor = 4;
// Width in bins at least of the band and of the range above it, however narrow.
constexpr double kFewestBins = 4.0;

// Running sums of the amplitude: the sum over bins lo..hi is sums[hi + 1] - sums[lo].
std::vector<double> runningSums(const std::vector<double>& a) {
  std::vector<double> sums(a.size() + 1, 0.0);
  for (size_t k = 0; k < a.size(); ++k) sums[k + 1] = sums[k] + a[k];
  return sums;
}

// Accumulates min, max and the log-weighted mean square of ln(ratio).
struct SpreadSum {
  double min = std::numeric_limits<double>::infinity(), max = -min;
  double squares = 0.0, weights = 0.0;

  void add(double ratio, double weight) {
    min = std::min(min, ratio), max = std::max(max, ratio);
    const double ln = std::log(ratio);
    squares += weight * ln * ln, weights += weight;
  }
  RatioSpread spread() const { return {min, max, std::sqrt(squares / weights)}; }
};

// Padded length that spreads `width` Hz over kFewestBins bins at least.
size_t lengthForWidth(double width, double dt) {
  return static_cast<size_t>(std::ceil(kFewestBins / (width * dt)));
}

}  // namespace

std::vector<double> smoothThirdOctave(const AmplitudeSpectrum& s) {
  const std::vector<double>& a = s.amplitude;
  const std::vector<double> sums = runningSums(a);
  std::vector<double> smooth(a.size());
  if (!a.empty()) smooth[0] = a[0];
  const double last = static_cast<double>(a.size() - 1);
  for (size_t k = 1; k < a.size(); ++k) {
    const double centre = static_cast<double>(k);
    const auto lo = static_cast<size_t>(std::ceil(centre / kHalfThirdOctave));
    const auto hi = static_cast<size_t>(std::min(std::floor(centre * kHalfThirdOctave), last));
    smooth[k] = (sums[hi + 1] - sums[lo]) / static_cast<double>(hi + 1 - lo);
  }
  return smooth;
}

FourierRatio fourierAmplitudeRatio(std::span<const double> changed, std::span<const double> reference,
                                   double dt, double bandLo, double bandHi) {
  if (changed.size() != reference.size()) throw std::invalid_argument("records of different lengths");
  if (changed.empty()) throw std::invalid_argument("an empty record has no spectrum");
  if (std::all_of(reference.begin(), reference.end(), [](double v) { return v == 0.0; }))
    throw std::invalid_argument("the reference record is all zeros");
  if (!(dt > 0.0) || !std::isfinite(dt)) throw std::invalid_argument("time step must be positive");
  if (!(bandLo > 2.0 * dt && bandHi > bandLo) || !std::isfinite(bandHi))
    throw std::invalid_argument("the band must lie within 2 dt < lo < hi");

  const double nyquist = 0.5 / dt, fLo = 1.0 / bandHi, fHi = 1.0 / bandLo;
  const size_t length = std::max(
      {kPaddingFactor * changed.size(), lengthForWidth(fHi - fLo, dt), lengthForWidth(nyquist - fHi, dt)});
  const AmplitudeSpectrum a = fourierAmplitude(changed, dt, length);
  const AmplitudeSpectrum b = fourierAmplitude(reference, dt, length);
  const std::vector<double> sa = smoothThirdOctave(a), sb = smoothThirdOctave(b);

  const double lowest = 1.0 / (static_cast<double>(changed.size()) * dt);
  SpreadSum inside, outside;
  for (size_t k = 1; k < sa.size(); ++k) {
    const double f = frequencyAt(a, k), ratio = sa[k] / sb[k], weight = 1.0 / f;
    if (f >= fLo && f <= fHi)
      inside.add(ratio, weight);
    else if (f >= lowest)
      outside.add(ratio, weight);
  }
  return {inside.spread(), outside.spread()};
}

}  // namespace analysis
