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

Column columnAt(const PairRow& row, double dt, size_t samples, const DriftRemoval& drift) {
  const double end = static_cast<double>(samples - 1) * dt;
  Column col{sampleWavelet(makeWavelet(row.period, row.damping, std::min(row.peak.time, end)), dt, samples),
             {}};
  std::vector<double> full(samples, 0.0);
  std::copy(col.wavelet.values.begin(), col.wavelet.values.end(),
            full.begin() + static_cast<std::ptrdiff_t>(col.wavelet.first));
  col.poly = drift.coefficients(full);
  return col;
}

// Raw responses r_kl of every row's peak to every column as the record
// receives it, brought to rest after the step (the removal is linear,
// baseline.h).
std::vector<double> rawResponses(std::span<const PairRow> rows, const std::vector<Column>& cols, double dt,
                                 size_t samples, const DriftRemoval& drift) {
  const size_t n = rows.size();
  std::vector<double> r(n * n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const PeakSensitivity w =
        peakSensitivity(samples, dt, rows[i].period, rows[i].damping, rows[i].peak.time);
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

// The peak of the pair's response rotated by `deg`: the rotated record's
// own peak, which is the rotated responses' (the oscillator is linear).
RotatedPeak peakAtAngle(const ComponentRecord& h1, const ComponentRecord& h2, double period, double damping,
                        int deg, std::vector<double>& along) {
  const Direction d = directionOf(deg);
  along.resize(h1.acc.size());
  for (size_t k = 0; k < along.size(); ++k) along[k] = h1.acc[k] * d.c + h2.acc[k] * d.s;
  const OscillatorPeak p = peakResponse(along, h1.dt, period, damping);
  return {p.sd, deg, p.time, p.sign};
}

}  // namespace

std::vector<PairRow> pairRows(const ComponentRecord& h1, const ComponentRecord& h2,
                              std::span<const MatchPoint> points, std::span<const RotDPoint> spectra,
                              std::span<const ComponentShares> shares) {
  std::vector<PairRow> rows;
  rows.reserve(3 * points.size());
  std::vector<double> along;
  for (size_t i = 0; i < points.size(); ++i) {
    const MatchPoint& p = points[i];
    RotatedPeak top = peakAtAngle(h1, h2, p.period, p.damping, spectra[i].angle100, along);
    top.sd = spectra[i].rotd100;
    rows.push_back({p.period, p.damping, p.target, top});
  }
  // Each component's own peak (0 and 90 deg), where it is not RotD100's.
  for (const int deg : {0, 90})
    for (size_t i = 0; i < points.size(); ++i) {
      const MatchPoint& p = points[i];
      if (spectra[i].angle100 == deg) continue;
      const RotatedPeak own = peakAtAngle(h1, h2, p.period, p.damping, deg, along);
      const double share = deg == 0 ? shares[i].h1 : shares[i].h2;
      if (own.sd > 0.0) rows.push_back({p.period, p.damping, p.target * share, own});
    }
  return rows;
}

PairStep rotd100Step(const ComponentRecord& h1, const ComponentRecord& h2, std::span<const PairRow> rows,
                     const DriftRemoval& drift, double energyWeight) {
  const size_t n = rows.size(), samples = h1.acc.size();
  const double dt = h1.dt;
  std::vector<Column> cols;
  cols.reserve(n);
  std::vector<Direction> dir;
  for (size_t j = 0; j < n; ++j) {
    cols.push_back(columnAt(rows[j], dt, samples, drift));
    dir.push_back(directionOf(rows[j].peak.angle));
  }
  const std::vector<double> r = rawResponses(rows, cols, dt, samples, drift);
  // Relative terms: the change of peak i as a share of its target per unit
  // of c_j, each column's unit raising its own peak by its whole target.
  SquareMatrix c(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      const double along = dir[i].c * dir[j].c + dir[i].s * dir[j].s;  // cos(th_i - th_j)
      c(i, j) = rows[i].peak.sign / rows[i].target * r[i * n + j] * along;
    }
  std::vector<double> unit(n, 0.0), misfit(n);
  for (size_t j = 0; j < n; ++j) {
    unit[j] = c(j, j) != 0.0 ? 1.0 / c(j, j) : 0.0;
    for (size_t i = 0; i < n; ++i) c(i, j) *= unit[j];
    misfit[j] = 1.0 - rows[j].peak.sd / rows[j].target;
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
