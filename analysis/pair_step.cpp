#include "analysis/pair_step.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <numbers>

#include "analysis/competing_peak.h"
#include "analysis/correlation.h"
#include "analysis/match_constraints.h"
#include "analysis/oscillator.h"
#include "analysis/peak_responses.h"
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

// One wavelet: placed at its row's peak (moved to the record's end when the
// peak lies in the free vibration after it; a ground row's crest on its
// sample), its drift polynomial.
struct Column {
  SampledWavelet wavelet;
  DriftRemoval::Coefficients poly;
};

Column columnAt(const PairRow& row, double dt, size_t samples, const DriftRemoval& drift) {
  const double end = static_cast<double>(samples - 1) * dt;
  Wavelet shape = makeWavelet(row.period, row.damping, std::min(row.peak.time, end));
  if (row.ground) shape.peakTime = row.peak.time + shape.shift;
  Column col{sampleWavelet(shape, dt, samples), {}};
  std::vector<double> full(samples, 0.0);
  std::copy(col.wavelet.values.begin(), col.wavelet.values.end(),
            full.begin() + static_cast<std::ptrdiff_t>(col.wavelet.first));
  col.poly = drift.coefficients(full);
  return col;
}

// What a row's value depends on: the oscillator's peak on every sample up to
// it, the ground acceleration on its own sample alone.
PeakSensitivity sensitivityOf(const PairRow& row, size_t samples, double dt) {
  if (!row.ground) return peakSensitivity(samples, dt, row.period, row.damping, row.peak.time);
  PeakSensitivity w;
  w.weight.assign(static_cast<size_t>(std::llround(row.peak.time / dt)) + 1, 0.0);
  w.weight.back() = 1.0;
  return w;
}

// Raw responses r_kl of every row's peak to every wavelet as the record
// receives it, brought to rest after the step (the removal is linear,
// baseline.h).
std::vector<double> rawResponses(std::span<const PairRow> rows, const std::vector<Column>& cols, double dt,
                                 size_t samples, const DriftRemoval& drift) {
  const size_t n = rows.size(), held = cols.size();
  std::vector<double> r(n * held, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const PeakSensitivity w = sensitivityOf(rows[i], samples, dt);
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

// The ground rows of one component (along `deg`, 0 or 90) that hold its peak
// acceleration, as the single component's matcher finds them.
void addGroundRows(std::vector<PairRow>& rows, std::span<const double> acc, double dt,
                   std::span<const MatchPoint> points, double pga, int deg) {
  if (!(pga > 0.0)) return;
  std::vector<matching::Constraint> g;
  matching::addGroundPeaks(g, acc, dt, points, pga);
  for (const matching::Constraint& c : g)
    rows.push_back({c.period, c.damping, c.target, 1.0, {c.sd, deg, c.time, c.sign}, true});
}

// An unknown of the system: wavelet `wavelet` added along `dir`, in the unit
// that moves row `own`'s peak by its whole target.
struct Unknown {
  size_t wavelet;
  Direction dir;
  size_t own;
};

// Two unknowns per held row (along its angle and across it), one per
// ground row (along its component); `wavelets` gets the rows with one.
std::vector<Unknown> unknownsOf(std::span<const PairRow> rows, size_t held, const std::vector<Direction>& dir,
                                std::vector<size_t>& wavelets) {
  std::vector<Unknown> u;
  for (size_t k = 0; k < rows.size(); ++k) {
    if (k >= held && !rows[k].ground) continue;
    const size_t w = wavelets.size();
    wavelets.push_back(k);
    u.push_back({w, dir[k], k});
    if (k < held) u.push_back({w, {-dir[k].s, dir[k].c}, k});
  }
  return u;
}

// The overlap products of every two wavelets but the ground rows' (left
// zero), each pair's once: two unknowns share each held row's wavelet, and
// the product is symmetric.
std::vector<double> waveletOverlaps(std::span<const PairRow> rows, const std::vector<size_t>& waveletRows,
                                    const std::vector<Column>& cols) {
  const size_t nw = cols.size();
  std::vector<double> o(nw * nw, 0.0);
  for (size_t j = 0; j < nw; ++j) {
    if (rows[waveletRows[j]].ground) continue;
    for (size_t k = j; k < nw; ++k) {
      if (rows[waveletRows[k]].ground) continue;
      o[j * nw + k] = o[k * nw + j] = overlapProduct(cols[j].wavelet, cols[k].wavelet);
    }
  }
  return o;
}

// The peak of the pair's response rotated by degs[i] at each point: the
// rotated record's own peak, which is the rotated responses' (the
// oscillator is linear). The points of one angle and damping share one
// call, which gives each oscillator's peak as alone (peak_responses.h).
std::vector<RotatedPeak> peaksAlong(const ComponentRecord& h1, const ComponentRecord& h2,
                                    std::span<const MatchPoint> points, std::span<const int> degs) {
  std::map<std::pair<int, double>, std::vector<size_t>> groups;
  for (size_t i = 0; i < points.size(); ++i) groups[{degs[i], points[i].damping}].push_back(i);
  std::vector<RotatedPeak> out(points.size());
  std::vector<double> along(h1.acc.size()), periods;
  for (const auto& [key, members] : groups) {
    const Direction d = directionOf(key.first);
    for (size_t k = 0; k < along.size(); ++k) along[k] = h1.acc[k] * d.c + h2.acc[k] * d.s;
    periods.clear();
    for (const size_t i : members) periods.push_back(points[i].period);
    const std::vector<OscillatorPeak> peaks = peakResponses(along, h1.dt, periods, key.second);
    for (size_t m = 0; m < members.size(); ++m)
      out[members[m]] = {peaks[m].sd, key.first, peaks[m].time, peaks[m].sign};
  }
  return out;
}

// The change of the components' correlation coefficient (whole record, means
// removed) per unit of each unknown, linearised: with s_i = <w, h_i> for
// the unknown's wavelet w (added along (c, s)) and n_i = |h_i|,
//   d rho = (c s_2 + s s_1) / (n_1 n_2) - rho (c s_1 / n_1^2 + s s_2 / n_2^2),
// the drift removal after the step left out (a small correction to w).
std::vector<double> correlationChanges(const ComponentRecord& h1, const ComponentRecord& h2,
                                       const std::vector<Unknown>& unknowns,
                                       const std::vector<Column>& cols) {
  const auto centred = [](std::span<const double> x) {
    double mean = 0.0;
    for (const double v : x) mean += v;
    mean /= static_cast<double>(x.size());
    std::vector<double> out(x.begin(), x.end());
    for (double& v : out) v -= mean;
    return out;
  };
  const std::vector<double> x1 = centred(h1.acc), x2 = centred(h2.acc);
  double n11 = 0.0, n22 = 0.0, n12 = 0.0;
  for (size_t k = 0; k < x1.size(); ++k) n11 += x1[k] * x1[k], n22 += x2[k] * x2[k], n12 += x1[k] * x2[k];
  const double norms = std::sqrt(n11) * std::sqrt(n22), rho = n12 / norms;
  std::vector<double> d;
  d.reserve(unknowns.size());
  for (const Unknown& u : unknowns) {
    const SampledWavelet& w = cols[u.wavelet].wavelet;
    double s1 = 0.0, s2 = 0.0;
    for (size_t k = 0; k < w.values.size(); ++k)
      s1 += w.values[k] * x1[w.first + k], s2 += w.values[k] * x2[w.first + k];
    d.push_back((u.dir.c * s2 + u.dir.s * s1) / norms - rho * (u.dir.c * s1 / n11 + u.dir.s * s2 / n22));
  }
  return d;
}

}  // namespace

std::vector<PairRow> pairRows(const ComponentRecord& h1, const ComponentRecord& h2,
                              std::span<const MatchPoint> points, std::span<const RotDPoint> spectra,
                              std::span<const ComponentShares> shares, const ComponentPgas& pga,
                              double shareWeight) {
  std::vector<PairRow> rows;
  rows.reserve(3 * points.size());
  std::vector<int> degs;
  for (const RotDPoint& p : spectra) degs.push_back(p.angle100);
  const std::vector<RotatedPeak> tops = peaksAlong(h1, h2, points, degs);
  for (size_t i = 0; i < points.size(); ++i) {
    RotatedPeak top = tops[i];
    top.sd = spectra[i].rotd100;
    rows.push_back({points[i].period, points[i].damping, points[i].target, 1.0, top});
  }
  // Each component's own peak (0 and 90 deg), where it is not RotD100's.
  for (const int deg : {0, 90}) {
    degs.assign(points.size(), deg);
    const std::vector<RotatedPeak> own = peaksAlong(h1, h2, points, degs);
    for (size_t i = 0; i < points.size(); ++i) {
      const MatchPoint& p = points[i];
      if (spectra[i].angle100 == deg) continue;
      const double share = deg == 0 ? shares[i].h1 : shares[i].h2;
      if (own[i].sd > 0.0) rows.push_back({p.period, p.damping, p.target * share, shareWeight, own[i]});
    }
  }
  addGroundRows(rows, h1.acc, h1.dt, points, pga.h1, 0);
  addGroundRows(rows, h2.acc, h2.dt, points, pga.h2, 90);
  return rows;
}

std::vector<PairRow> competingRows(const ComponentRecord& h1, const ComponentRecord& h2,
                                   std::span<const PairRow> tops, double tolerance, size_t count) {
  std::vector<PairRow> rows;
  std::map<int, std::vector<double>> rotated;  // the record along each angle met
  for (const PairRow& top : tops) {
    const double floor = top.target * (1.0 + 0.5 * tolerance);
    // A competing peak is no larger than the largest, so only a largest
    // above the floor can have one above it.
    if (top.peak.sd <= floor) continue;
    auto [at, added] = rotated.try_emplace(top.peak.angle);
    if (added) {
      const Direction d = directionOf(top.peak.angle);
      at->second.resize(h1.acc.size());
      for (size_t k = 0; k < h1.acc.size(); ++k) at->second[k] = h1.acc[k] * d.c + h2.acc[k] * d.s;
    }
    for (const CompetingPeak& p :
         competingPeaks(at->second, h1.dt, top.period, top.damping, top.peak.time, floor, count))
      rows.push_back({top.period, top.damping, top.target, 1.0, {p.sd, top.peak.angle, p.time, p.sign}});
  }
  return rows;
}

PairStep rotd100Step(const ComponentRecord& h1, const ComponentRecord& h2, std::span<const PairRow> rows,
                     size_t held, const DriftRemoval& drift, double energyWeight,
                     const std::optional<CorrelationRow>& correlation) {
  const size_t n = rows.size(), samples = h1.acc.size();
  const double dt = h1.dt;
  std::vector<Direction> dir;
  for (size_t k = 0; k < n; ++k) dir.push_back(directionOf(rows[k].peak.angle));
  std::vector<size_t> waveletRows;
  const std::vector<Unknown> unknowns = unknownsOf(rows, held, dir, waveletRows);
  std::vector<Column> cols;
  for (const size_t k : waveletRows) cols.push_back(columnAt(rows[k], dt, samples, drift));
  const std::vector<double> r = rawResponses(rows, cols, dt, samples, drift);
  const size_t nw = cols.size();
  const auto m = static_cast<Eigen::Index>(unknowns.size());
  // Relative terms: the change of peak k as a share of its target per unit
  // of unknown q, each wavelet at the unit that raises its own row's peak by
  // its whole target along the row's angle; rows weighed.
  const size_t extra = correlation ? 1 : 0;
  Eigen::MatrixXd c(static_cast<Eigen::Index>(n + extra), m);
  Eigen::VectorXd misfit(static_cast<Eigen::Index>(n + extra));
  if (correlation) {
    const std::vector<double> d = correlationChanges(h1, h2, unknowns, cols);
    const auto row = static_cast<Eigen::Index>(n);
    for (Eigen::Index q = 0; q < m; ++q) c(row, q) = correlation->weight * d[static_cast<size_t>(q)];
    misfit(row) = correlation->weight * (correlation->target - correlationCoefficient(h1.acc, h2.acc));
  }
  for (size_t k = 0; k < n; ++k) {
    const auto row = static_cast<Eigen::Index>(k);
    const double scale = rows[k].weight * rows[k].peak.sign / rows[k].target;
    for (Eigen::Index q = 0; q < m; ++q) {
      const Unknown& u = unknowns[static_cast<size_t>(q)];
      c(row, q) = scale * r[k * nw + u.wavelet] * (dir[k].c * u.dir.c + dir[k].s * u.dir.s);
    }
    misfit(row) = rows[k].weight * (1.0 - rows[k].peak.sd / rows[k].target);
  }
  // The unit of a wavelet is set by its own row along that row's angle (the
  // unknown across it does not move that row).
  std::vector<double> unit(nw, 0.0);
  for (size_t q = 0; q < unknowns.size(); ++q) {
    const Unknown& u = unknowns[q];
    if (q > 0 && unknowns[q - 1].wavelet == u.wavelet) continue;
    const double own = c(static_cast<Eigen::Index>(u.own), static_cast<Eigen::Index>(q));
    unit[u.wavelet] = own != 0.0 ? 1.0 / own : 0.0;
  }
  for (Eigen::Index q = 0; q < m; ++q) c.col(q) *= unit[unknowns[static_cast<size_t>(q)].wavelet];
  // Damped least squares (Levenberg 1944; Marquardt 1963), with the energy
  // of both components' steps (Tikhonov in general form): unknowns p and q
  // overlap by their wavelets' product times their directions' cosine. The
  // short wavelets that hold a PGA are left free, as the single component's.
  // C^T C by a symmetric rank update, its lower half alone (half the
  // products of a full one; the solve reads that half, dense_solve.cpp).
  Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(m, m);
  normal.selfadjointView<Eigen::Lower>().rankUpdate(c.transpose());
  normal.diagonal().array() += kMu * kMu;
  if (energyWeight > 0.0) {
    double energy = 0.0;
    for (size_t k = 0; k < samples; ++k) energy += h1.acc[k] * h1.acc[k] + h2.acc[k] * h2.acc[k];
    const std::vector<double> overlaps = waveletOverlaps(rows, waveletRows, cols);
    for (Eigen::Index p = 0; p < m; ++p)
      for (Eigen::Index q = 0; q <= p; ++q) {
        const Unknown &up = unknowns[static_cast<size_t>(p)], &uq = unknowns[static_cast<size_t>(q)];
        if (rows[up.own].ground || rows[uq.own].ground) continue;
        const double o = overlaps[up.wavelet * nw + uq.wavelet] * (up.dir.c * uq.dir.c + up.dir.s * uq.dir.s);
        normal(p, q) += energyWeight * o * unit[up.wavelet] * unit[uq.wavelet] / energy;
      }
  }
  const Eigen::VectorXd x = normal.selfadjointView<Eigen::Lower>().ldlt().solve(c.transpose() * misfit);
  PairStep step{std::vector<double>(samples, 0.0), std::vector<double>(samples, 0.0)};
  for (Eigen::Index q = 0; q < m; ++q) {
    const Unknown& u = unknowns[static_cast<size_t>(q)];
    const double amp = x(q) * unit[u.wavelet];
    const SampledWavelet& w = cols[u.wavelet].wavelet;
    for (size_t k = 0; k < w.values.size(); ++k) {
      step.h1[w.first + k] += amp * u.dir.c * w.values[k];
      step.h2[w.first + k] += amp * u.dir.s * w.values[k];
    }
  }
  return step;
}

}  // namespace analysis
