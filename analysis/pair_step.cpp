#include "analysis/pair_step.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "analysis/dense_solve.h"
#include "analysis/oscillator.h"
#include "analysis/peak_sensitivity.h"
#include "analysis/wavelet.h"

namespace analysis {
namespace {

// Damping of the least-squares solve for the unit-diagonal system, as the
// single component's: combinations of neighbouring wavelets whose effect is
// below 2 % of one wavelet's only cancel each other.
constexpr double kMu = 0.02;

double radians(int deg) { return static_cast<double>(deg) * std::numbers::pi / 180.0; }

// cos and sin of an angle of rotation, exact at 0 and 90 deg as rotd.h's.
struct Direction {
  double c, s;
};
Direction directionOf(int deg) {
  if (deg == 0) return {1.0, 0.0};
  if (deg == 90) return {0.0, 1.0};
  return {std::cos(radians(deg)), std::sin(radians(deg))};
}

// One column: the wavelet placed at its peak (moved to the record's end
// when the peak lies in the free vibration after it), its drift polynomial.
struct Column {
  SampledWavelet wavelet;
  DriftRemoval::Coefficients poly;
};

Column columnAt(const MatchPoint& p, double time, double dt, size_t samples, const DriftRemoval& drift) {
  const double end = static_cast<double>(samples - 1) * dt;
  Column col{sampleWavelet(makeWavelet(p.period, p.damping, std::min(time, end)), dt, samples), {}};
  std::vector<double> full(samples, 0.0);
  std::copy(col.wavelet.values.begin(), col.wavelet.values.end(),
            full.begin() + static_cast<std::ptrdiff_t>(col.wavelet.first));
  col.poly = drift.coefficients(full);
  return col;
}

// Raw responses r_ij of every peak to every column as the record receives
// it, brought to rest after the step (the removal is linear, baseline.h).
std::vector<double> rawResponses(std::span<const MatchPoint> points, std::span<const RotatedPeak> peaks,
                                 const std::vector<Column>& cols, double dt, size_t samples,
                                 const DriftRemoval& drift) {
  const size_t n = points.size();
  std::vector<double> r(n * n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const PeakSensitivity w =
        peakSensitivity(samples, dt, points[i].period, points[i].damping, peaks[i].time);
    DriftRemoval::Coefficients terms{};
    for (size_t k = 0; k < DriftRemoval::kTerms; ++k) terms[k] = responseAtPeak(w, 0, drift.term(k));
    for (size_t j = 0; j < n; ++j) {
      double v = responseAtPeak(w, cols[j].wavelet.first, cols[j].wavelet.values);
      for (size_t k = 0; k < DriftRemoval::kTerms; ++k) v -= cols[j].poly[k] * terms[k];
      r[i * n + j] = v;
    }
  }
  return r;
}

}  // namespace

std::vector<RotatedPeak> largestRotatedPeaks(const ComponentRecord& h1, const ComponentRecord& h2,
                                             std::span<const MatchPoint> points,
                                             std::span<const RotDPoint> spectra) {
  std::vector<RotatedPeak> out;
  out.reserve(points.size());
  std::vector<double> along(h1.acc.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // The rotated record's own peak is the rotated responses' (the
    // oscillator is linear): it gives the time and sign of RotD100.
    const Direction d = directionOf(spectra[i].angle100);
    for (size_t k = 0; k < along.size(); ++k) along[k] = h1.acc[k] * d.c + h2.acc[k] * d.s;
    const OscillatorPeak p = peakResponse(along, h1.dt, points[i].period, points[i].damping);
    out.push_back({spectra[i].rotd100, spectra[i].angle100, p.time, p.sign});
  }
  return out;
}

PairStep rotd100Step(const ComponentRecord& h1, const ComponentRecord& h2, std::span<const MatchPoint> points,
                     std::span<const RotatedPeak> peaks, const DriftRemoval& drift, double energyWeight) {
  const size_t n = points.size(), samples = h1.acc.size();
  const double dt = h1.dt;
  std::vector<Column> cols;
  cols.reserve(n);
  std::vector<Direction> dir;
  for (size_t j = 0; j < n; ++j) {
    cols.push_back(columnAt(points[j], peaks[j].time, dt, samples, drift));
    dir.push_back(directionOf(peaks[j].angle));
  }
  const std::vector<double> r = rawResponses(points, peaks, cols, dt, samples, drift);
  // Relative terms: the change of peak i as a share of its target per unit
  // of c_j, each column's unit raising its own peak by its whole target.
  SquareMatrix c(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      const double along = dir[i].c * dir[j].c + dir[i].s * dir[j].s;  // cos(th_i - th_j)
      c(i, j) = peaks[i].sign / points[i].target * r[i * n + j] * along;
    }
  std::vector<double> unit(n, 0.0), misfit(n);
  for (size_t j = 0; j < n; ++j) {
    unit[j] = c(j, j) != 0.0 ? 1.0 / c(j, j) : 0.0;
    for (size_t i = 0; i < n; ++i) c(i, j) *= unit[j];
    misfit[j] = 1.0 - peaks[j].sd / points[j].target;
  }
  SquareMatrix penalty(0);
  if (energyWeight > 0.0) {
    // The energy of both components' steps: wavelets i and j overlap by
    // their product times cos(th_i - th_j).
    double energy = 0.0;
    for (size_t k = 0; k < samples; ++k) energy += h1.acc[k] * h1.acc[k] + h2.acc[k] * h2.acc[k];
    penalty = SquareMatrix(n);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i; j < n; ++j) {
        const double along = dir[i].c * dir[j].c + dir[i].s * dir[j].s;
        const double o = overlapProduct(cols[i].wavelet, cols[j].wavelet) * along;
        penalty(i, j) = penalty(j, i) = energyWeight * o * unit[i] * unit[j] / energy;
      }
  }
  const Solution b = solveAmplitudes(c, misfit, kMu, energyWeight > 0.0 ? &penalty : nullptr);
  PairStep step{std::vector<double>(samples, 0.0), std::vector<double>(samples, 0.0)};
  for (size_t j = 0; j < n; ++j) {
    const double amp = b.x[j] * unit[j];
    const SampledWavelet& w = cols[j].wavelet;
    for (size_t k = 0; k < w.values.size(); ++k) {
      step.h1[w.first + k] += amp * dir[j].c * w.values[k];
      step.h2[w.first + k] += amp * dir[j].s * w.values[k];
    }
  }
  return step;
}

}  // namespace analysis
