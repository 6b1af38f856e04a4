// The iteration of Al Atik, L. and Abrahamson, N. (2010), "An improved method
// for nonstationary spectral matching", Earthquake Spectra 26(3), 601-617,
// which extends Lilhanand, K. and Tseng, W. S. (1988) and Abrahamson, N.
// (1992). Each adjustment:
//   1. finds the peak response R_i of every oscillator i, its time t_i and
//      its sign P_i, and the misfit dR_i = (Q_i - R_i) P_i to the target Q_i;
//   2. places wavelet j (wavelet.h) at t_j, so that it acts on oscillator j
//      where its peak is;
//   3. forms C_ij, the response of oscillator i at t_i to a unit wavelet j;
//   4. solves C b = dR (dense_solve.h) and adds relaxation * sum_j b_j f_j(t).
// Because peaks move as the record changes, the step is repeated; the best
// state (smallest worst misfit) is kept, not the last.
//
// Invariants: every state the iteration evaluates, the seed's included, has
// been brought to rest by removeDrift, so the state returned ends at rest
// whichever it is; the result depends only on the inputs, never on timing.
#include "analysis/spectral_matching.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/baseline.h"
#include "analysis/dense_solve.h"
#include "analysis/oscillator.h"
#include "analysis/peak_sensitivity.h"
#include "analysis/wavelet.h"

namespace analysis {
namespace {

// A step that does not lower the worst misfit is retried once at half its
// length: peaks that jump to another time make the linearisation overshoot.
constexpr int kHalvings = 1;

struct Peaks {
  std::vector<OscillatorPeak> at;
  double worst = 0.0;
};

Peaks findPeaks(std::span<const double> acc, double dt, std::span<const MatchPoint> points) {
  Peaks p;
  p.at.reserve(points.size());
  for (const MatchPoint& m : points) {
    p.at.push_back(peakResponse(acc, dt, m.period, m.damping));
    p.worst = std::max(p.worst, std::fabs(p.at.back().sd / m.target - 1.0));
  }
  return p;
}

// The wavelet of point j placed at its peak, kept within the record so that
// it acts on it (a peak in the free vibration after the record is moved to
// the record's end).
std::vector<SampledWavelet> placeWavelets(std::span<const MatchPoint> points, const Peaks& peaks, double dt,
                                          size_t samples) {
  const double end = static_cast<double>(samples - 1) * dt;
  std::vector<SampledWavelet> w;
  w.reserve(points.size());
  for (size_t j = 0; j < points.size(); ++j) {
    const double t = std::min(peaks.at[j].time, end);
    w.push_back(sampleWavelet(makeWavelet(points[j].period, points[j].damping, t), dt, samples));
  }
  return w;
}

// The linear system in relative terms: C_ij is the change of |peak| of
// oscillator i, as a share of its target, per unit of wavelet j, the
// wavelet's polarity chosen so that it raises its own peak and its unit such
// that it raises it by the whole target (C_jj = 1). Rows and columns then
// share one scale whatever the periods, which the damped solve relies on.
struct System {
  SquareMatrix c;
  std::vector<double> unit;  // amplitude of wavelet j (cm/s2 or the unit of acc) per unit of b_j
};

System responseMatrix(std::span<const MatchPoint> points, const Peaks& peaks,
                      const std::vector<SampledWavelet>& wavelets, double dt, size_t samples) {
  const size_t n = points.size();
  System s{SquareMatrix(n), std::vector<double>(n, 0.0)};
  for (size_t i = 0; i < n; ++i) {
    const PeakSensitivity w =
        peakSensitivity(samples, dt, points[i].period, points[i].damping, peaks.at[i].time);
    const double row = peaks.at[i].sign / points[i].target;
    for (size_t j = 0; j < n; ++j) s.c(i, j) = row * responseAtPeak(w, wavelets[j].first, wavelets[j].values);
  }
  for (size_t j = 0; j < n; ++j) {
    const double own = s.c(j, j);
    s.unit[j] = own != 0.0 ? 1.0 / own : 0.0;
    for (size_t i = 0; i < n; ++i) s.c(i, j) *= s.unit[j];
  }
  return s;
}

// The sum of wavelets that closes the misfit of the linearised system.
std::vector<double> waveletStep(std::span<const double> acc, double dt, std::span<const MatchPoint> points,
                                const Peaks& peaks) {
  const size_t n = acc.size();
  const std::vector<SampledWavelet> wavelets = placeWavelets(points, peaks, dt, n);
  const System system = responseMatrix(points, peaks, wavelets, dt, n);
  std::vector<double> misfit(points.size());
  for (size_t i = 0; i < points.size(); ++i) misfit[i] = 1.0 - peaks.at[i].sd / points[i].target;
  const Solution b = solveAmplitudes(system.c, misfit);

  std::vector<double> step(n, 0.0);
  for (size_t j = 0; j < points.size(); ++j) {
    const double amp = b.x[j] * system.unit[j];
    const SampledWavelet& w = wavelets[j];
    for (size_t k = 0; k < w.values.size(); ++k) step[w.first + k] += amp * w.values[k];
  }
  return step;
}

std::vector<double> applyStep(std::span<const double> acc, const std::vector<double>& step, double factor,
                              double dt) {
  std::vector<double> next(acc.begin(), acc.end());
  for (size_t k = 0; k < next.size(); ++k) next[k] += factor * step[k];
  return removeDrift(next, dt);
}

void requireValid(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                  const MatchSettings& s) {
  if (seed.size() < 2) throw std::invalid_argument("a record needs at least 2 samples");
  if (!(dt > 0.0)) throw std::invalid_argument("time step must be positive");
  if (!(s.tolerance > 0.0)) throw std::invalid_argument("tolerance must be positive");
  if (!(s.relaxation > 0.0 && s.relaxation <= 1.0))
    throw std::invalid_argument("relaxation must lie in (0, 1]");
  for (const MatchPoint& p : points)
    if (!(p.period > 0.0) || !(p.damping > 0.0 && p.damping < 1.0) || !(p.target > 0.0))
      throw std::invalid_argument("match points need positive periods and targets, damping in (0, 1)");
}

}  // namespace

double worstDeviation(std::span<const double> acc, double dt, std::span<const MatchPoint> points) {
  return findPeaks(acc, dt, points).worst;
}

MatchResult matchSpectrum(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                          const MatchSettings& settings) {
  requireValid(seed, dt, points, settings);
  std::vector<double> acc = removeDrift(seed, dt);
  Peaks peaks = findPeaks(acc, dt, points);
  for (const OscillatorPeak& p : peaks.at)
    if (!(p.sd > 0.0)) throw std::invalid_argument("the record has no response to match");

  MatchResult best{acc, 0, peaks.worst <= settings.tolerance, peaks.worst};
  for (int it = 1; it <= settings.maxIterations && !best.converged; ++it) {
    const std::vector<double> step = waveletStep(acc, dt, points, peaks);
    double factor = settings.relaxation;
    std::vector<double> next = applyStep(acc, step, factor, dt);
    Peaks nextPeaks = findPeaks(next, dt, points);
    for (int h = 0; h < kHalvings && nextPeaks.worst >= peaks.worst; ++h) {
      factor *= 0.5;
      std::vector<double> shorter = applyStep(acc, step, factor, dt);
      Peaks shorterPeaks = findPeaks(shorter, dt, points);
      if (shorterPeaks.worst < nextPeaks.worst)
        next = std::move(shorter), nextPeaks = std::move(shorterPeaks);
    }
    acc = std::move(next);
    peaks = std::move(nextPeaks);
    if (peaks.worst < best.worst) best = {acc, it, peaks.worst <= settings.tolerance, peaks.worst};
  }
  return best;
}

}  // namespace analysis
