#include "analysis/pair_step.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "analysis/oscillator.h"
#include "analysis/peak_sensitivity.h"
#include "analysis/wavelet.h"

namespace analysis {
namespace {

// Damping of the least-squares solve for the unit-diagonal system, as the
// single component's: combinations of neighbouring wavelets whose effect is
// below 2 % of one wavelet's only cancel each other.
constexpr double kMu = 0.02;

// Weight of a component's own peak against RotD100's: enough to keep the
// components' ratio about as matching them one by one keeps it (on the 20
// pairs of bench/README.md at 5 %, a ratio moved by 11-25 % against 13-25 %),
// little enough that RotD100 still converges there in every pair (at 1.0,
// 4 of the first 10).
constexpr double kShareWeight = 0.3;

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
  const size_t n = rows.size(), held = cols.size();
  std::vector<double> r(n * held, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const PeakSensitivity w =
        peakSensitivity(samples, dt, rows[i].period, rows[i].damping, rows[i].peak.time);
    DriftRemoval::Coefficients terms{};
    for (size_t k = 0; k < DriftRemoval::kTerms; ++k) terms[k] = responseAtPeak(w, 0, drift.term(k));
    for (size_t j = 0; j < held; ++j) {
      double v = responseAtPeak(w, cols[j].wavelet.first, cols[j].wavelet.values);
      for (size_t k = 0; k < DriftRemoval::kTerms; ++k) v -= cols[j].poly[k] * terms[k];
      r[i * held + j] = v;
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
    rows.push_back({p.period, p.damping, p.target, 1.0, top});
  }
  // Each component's own peak (0 and 90 deg), where it is not RotD100's.
  for (const int deg : {0, 90})
    for (size_t i = 0; i < points.size(); ++i) {
      const MatchPoint& p = points[i];
      if (spectra[i].angle100 == deg) continue;
      const RotatedPeak own = peakAtAngle(h1, h2, p.period, p.damping, deg, along);
      const double share = deg == 0 ? shares[i].h1 : shares[i].h2;
      if (own.sd > 0.0) rows.push_back({p.period, p.damping, p.target * share, kShareWeight, own});
    }
  return rows;
}

PairStep rotd100Step(const ComponentRecord& h1, const ComponentRecord& h2, std::span<const PairRow> rows,
                     size_t held, const DriftRemoval& drift, double energyWeight) {
  const size_t n = rows.size(), samples = h1.acc.size();
  const double dt = h1.dt;
  // Two columns per held row: its wavelet along the row's angle and across it.
  std::vector<Column> cols;
  std::vector<Direction> dir, colDir;
  for (size_t k = 0; k < n; ++k) dir.push_back(directionOf(rows[k].peak.angle));
  for (size_t j = 0; j < held; ++j) {
    cols.push_back(columnAt(rows[j], dt, samples, drift));
    colDir.push_back(dir[j]);
    colDir.push_back({-dir[j].s, dir[j].c});
  }
  const std::vector<double> r = rawResponses(rows, cols, dt, samples, drift);
  const auto m = static_cast<Eigen::Index>(2 * held);
  // Relative terms: the change of peak k as a share of its target per unit
  // of column q, each held row's wavelet at the unit that raises its own
  // peak by its whole target; rows weighed.
  Eigen::MatrixXd c(static_cast<Eigen::Index>(n), m);
  Eigen::VectorXd misfit(static_cast<Eigen::Index>(n));
  for (size_t k = 0; k < n; ++k) {
    const auto row = static_cast<Eigen::Index>(k);
    const double scale = rows[k].weight * rows[k].peak.sign / rows[k].target;
    for (Eigen::Index q = 0; q < m; ++q) {
      const Direction& d = colDir[static_cast<size_t>(q)];
      c(row, q) = scale * r[k * held + static_cast<size_t>(q / 2)] * (dir[k].c * d.c + dir[k].s * d.s);
    }
    misfit(row) = rows[k].weight * (1.0 - rows[k].peak.sd / rows[k].target);
  }
  std::vector<double> unit(held, 0.0);
  for (size_t j = 0; j < held; ++j) {
    const double own = c(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(2 * j));
    unit[j] = own != 0.0 ? 1.0 / own : 0.0;
    c.col(static_cast<Eigen::Index>(2 * j)) *= unit[j];
    c.col(static_cast<Eigen::Index>(2 * j + 1)) *= unit[j];
  }
  // Damped least squares (Levenberg 1944; Marquardt 1963), with the energy
  // of both components' steps (Tikhonov in general form): columns p and q
  // overlap by their wavelets' product times their directions' cosine.
  Eigen::MatrixXd normal = c.transpose() * c;
  normal.diagonal().array() += kMu * kMu;
  if (energyWeight > 0.0) {
    double energy = 0.0;
    for (size_t k = 0; k < samples; ++k) energy += h1.acc[k] * h1.acc[k] + h2.acc[k] * h2.acc[k];
    for (Eigen::Index p = 0; p < m; ++p)
      for (Eigen::Index q = 0; q < m; ++q) {
        const size_t i = static_cast<size_t>(p / 2), j = static_cast<size_t>(q / 2);
        const Direction &dp = colDir[static_cast<size_t>(p)], &dq = colDir[static_cast<size_t>(q)];
        const double o = overlapProduct(cols[i].wavelet, cols[j].wavelet) * (dp.c * dq.c + dp.s * dq.s);
        normal(p, q) += energyWeight * o * unit[i] * unit[j] / energy;
      }
  }
  const Eigen::VectorXd x = normal.ldlt().solve(c.transpose() * misfit);
  PairStep step{std::vector<double>(samples, 0.0), std::vector<double>(samples, 0.0)};
  for (Eigen::Index q = 0; q < m; ++q) {
    const size_t j = static_cast<size_t>(q / 2);
    const double amp = x(q) * unit[j];
    const Direction& d = colDir[static_cast<size_t>(q)];
    const SampledWavelet& w = cols[j].wavelet;
    for (size_t k = 0; k < w.values.size(); ++k) {
      step.h1[w.first + k] += amp * d.c * w.values[k];
      step.h2[w.first + k] += amp * d.s * w.values[k];
    }
  }
  return step;
}

}  // namespace analysis
