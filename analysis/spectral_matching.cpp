// The iteration of Al Atik, L. and Abrahamson, N. (2010), "An improved method
// for nonstationary spectral matching", Earthquake Spectra 26(3), 601-617,
// which extends Lilhanand, K. and Tseng, W. S. (1988) and Abrahamson, N.
// (1992). Each adjustment, in the paper's terms:
//   1. finds the peak response R_i of every oscillator i, its time t_i and
//      its polarity P_i, and the misfit dR_i = (Q_i - R_i) P_i to the target Q_i;
//   2. places wavelet j (wavelet.h) at t_j, so that it acts on oscillator j
//      where its peak is;
//   3. forms C_ij, the response of oscillator i at t_i to a unit wavelet j
//      (peak_sensitivity.h: exact for the recurrence the spectrum uses);
//   4. solves C b = dR (dense_solve.h: damped least squares where C is
//      ill-conditioned) and adds relaxation * sum_j b_j f_j(t).
// Because peaks move as the record changes, the step is repeated; the best
// state (smallest worst misfit) is kept, not the last.
//
// Beyond the paper, three things keep the linearisation close to what the
// next step sees: the drift removal after each step is part of C (it is a
// linear projection, baseline.h); an oscillator above its target whose next
// peak is too high gets a second row for that peak (competing_peak.h), so
// lowering one does not let the other take its place; and, when a peak
// ground acceleration is given, samples more than kPgaMargin above it get a
// row of their own with a short wavelet centred on them.
// The system is square and, at many periods per decade, ill-conditioned:
// wavelets of neighbouring periods do nearly the same work, and a solve free
// to trade them adds energy that closes no misfit, lengthening the record's
// strong motion. The damped solve therefore also weighs the energy of the
// step, b^T G b with G the wavelets' Gram matrix (Tikhonov regularisation in
// general form), first heavily and less after every step that fails.
// A point far below its target between neighbours that are not is a notch
// the first pass may circle around (raising it lifts the neighbours at that
// time past their own peaks); a later pass, only where the first fails,
// holds those neighbours' responses at that time to their targets.
//
// Invariants: every state the iteration evaluates, the seed's included, has
// been brought to rest by the drift removal, so the state returned ends at
// rest whichever it is; entries of the system reused from the step before
// equal those computed afresh; the result depends only on the inputs, never
// on timing or the kernel set.
#include "analysis/spectral_matching.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "analysis/baseline.h"
#include "analysis/competing_peak.h"
#include "analysis/dense_solve.h"
#include "analysis/oscillator.h"
#include "analysis/peak_responses.h"
#include "analysis/peak_sensitivity.h"
#include "analysis/wavelet.h"

namespace analysis {
namespace {

// A step that does not lower the worst misfit is retried at half, then a
// quarter of its length: peaks that jump to another time make the
// linearisation overshoot, and a long step that misses adds energy for nothing.
constexpr int kHalvings = 2;
// Damping of the least-squares solve (dense_solve.h) for the unit-diagonal
// system: suppresses the combinations of neighbouring wavelets whose effect
// is below 2 % of a single wavelet's, which only cancel each other.
constexpr double kMu = 0.02;
// Weight of the step's energy in the solve, relative to the record's, at the
// start of a pass that keeps the energy low; halved after every step that
// does not improve on the best state, so that the misfit wins near the end.
constexpr double kEnergyWeight = 2.0;
// Peaks of the ground acceleration are held within this share above the
// peak asked for, and at most this many are adjusted per step.
constexpr double kPgaMargin = 0.03;
constexpr size_t kMaxGroundPeaks = 20;
// Neighbours on each side held in the second pass.
constexpr size_t kNeighbourSpan = 2;

struct Peaks {
  std::vector<OscillatorPeak> at;
  double worst = 0.0;
};

// The peaks of all points of one damping in one run of the lane kernels
// (peak_responses.h: the same peaks as one at a time).
Peaks findPeaks(std::span<const double> acc, double dt, std::span<const MatchPoint> points) {
  Peaks p;
  p.at.resize(points.size());
  std::vector<bool> done(points.size(), false);
  std::vector<size_t> group;
  std::vector<double> periods;
  for (size_t first = 0; first < points.size(); ++first) {
    if (done[first]) continue;
    group.clear(), periods.clear();
    for (size_t i = first; i < points.size(); ++i)
      if (!done[i] && points[i].damping == points[first].damping)
        group.push_back(i), periods.push_back(points[i].period), done[i] = true;
    const std::vector<OscillatorPeak> peaks = peakResponses(acc, dt, periods, points[first].damping);
    for (size_t k = 0; k < group.size(); ++k) p.at[group[k]] = peaks[k];
  }
  for (size_t i = 0; i < points.size(); ++i)
    p.worst = std::max(p.worst, std::fabs(p.at[i].sd / points[i].target - 1.0));
  return p;
}

// One peak to bring to its target: the largest of an oscillator, or one
// that would take its place once the largest is lowered.
struct Constraint {
  double period, damping, target;
  double time;  // s; within the record or after it
  int sign;
  double sd;            // |peak| now
  bool ground = false;  // a peak of the ground acceleration itself, at sample time / dt
};

// Local peaks of |acc| above the limit, largest first, at most kMaxGroundPeaks.
std::vector<Constraint> groundPeaks(std::span<const double> acc, double dt, double pga, double limit,
                                    const MatchPoint& shortest) {
  std::vector<Constraint> c;
  for (size_t i = 0; i < acc.size(); ++i) {
    const double a = std::fabs(acc[i]);
    if (a <= limit || (i > 0 && std::fabs(acc[i - 1]) > a) ||
        (i + 1 < acc.size() && std::fabs(acc[i + 1]) >= a))
      continue;
    c.push_back({shortest.period, shortest.damping, pga, static_cast<double>(i) * dt, acc[i] < 0.0 ? -1 : 1,
                 a, true});
  }
  std::sort(c.begin(), c.end(), [](const Constraint& x, const Constraint& y) { return x.sd > y.sd; });
  if (c.size() > kMaxGroundPeaks) c.resize(kMaxGroundPeaks);
  return c;
}

// The largest peak of every point, and for a point above its target the
// competing peak if it too lies above the target by more than half the
// tolerance.
std::vector<Constraint> constraintsOf(std::span<const double> acc, double dt,
                                      std::span<const MatchPoint> points, const Peaks& peaks,
                                      double tolerance, double pga, bool holdNeighbours) {
  std::vector<Constraint> c;
  c.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const MatchPoint& m = points[i];
    c.push_back({m.period, m.damping, m.target, peaks.at[i].time, peaks.at[i].sign, peaks.at[i].sd});
  }
  // A point far below its target whose neighbours are not: raising its peak
  // alone lifts the neighbours' responses at that time past their own peaks,
  // so (in the second pass) their responses at that time are held to their
  // targets too.
  for (size_t j = 0; holdNeighbours && j < points.size(); ++j) {
    if (!(peaks.at[j].sd < points[j].target * (1.0 - tolerance))) continue;
    const size_t from = j > kNeighbourSpan ? j - kNeighbourSpan : 0;
    for (size_t i = from; i <= j + kNeighbourSpan && i < points.size(); ++i) {
      const MatchPoint& m = points[i];
      if (i == j || m.damping != points[j].damping) continue;
      const double t = peaks.at[j].time;
      const double x = responseAtPeak(peakSensitivity(acc.size(), dt, m.period, m.damping, t), 0,
                                      std::vector<double>(acc.begin(), acc.end()));
      if (std::fabs(x) < m.target * (1.0 - tolerance)) continue;
      c.push_back({m.period, m.damping, m.target, t, x < 0.0 ? -1 : 1, std::fabs(x)});
    }
  }
  for (size_t i = 0; i < points.size(); ++i) {
    const MatchPoint& m = points[i];
    // The competing peak is no larger than the main one, so only a main
    // peak above the threshold can have one above it.
    if (peaks.at[i].sd <= m.target * (1.0 + 0.5 * tolerance)) continue;
    const CompetingPeak p = competingPeak(acc, dt, m.period, m.damping, peaks.at[i].time);
    if (p.found && p.sd > m.target * (1.0 + 0.5 * tolerance))
      c.push_back({m.period, m.damping, m.target, p.time, p.sign, p.sd});
  }
  if (pga > 0.0) {
    const auto shortest =
        std::min_element(points.begin(), points.end(),
                         [](const MatchPoint& x, const MatchPoint& y) { return x.period < y.period; });
    for (const Constraint& g : groundPeaks(acc, dt, pga, pga * (1.0 + kPgaMargin), *shortest)) c.push_back(g);
  }
  return c;
}

constexpr size_t kUnknown = static_cast<size_t>(-1);  // a key not known before

// The wavelet of each constraint placed at its peak, kept within the record
// so that it acts on it (a peak in the free vibration after the record is
// moved to the record's end). Wavelets of known keys (`was`) are taken from
// `known`.
std::vector<SampledWavelet> placeWavelets(const std::vector<Constraint>& cs, double dt, size_t samples,
                                          const std::vector<size_t>& was,
                                          std::vector<SampledWavelet>& known) {
  const double end = static_cast<double>(samples - 1) * dt;
  std::vector<SampledWavelet> w;
  w.reserve(cs.size());
  for (size_t j = 0; j < cs.size(); ++j) {
    const Constraint& c = cs[j];
    if (was[j] != kUnknown && !known[was[j]].values.empty()) {
      w.push_back(std::exchange(known[was[j]], SampledWavelet{}));
      continue;
    }
    Wavelet shape = makeWavelet(c.period, c.damping, std::min(c.time, end));
    if (c.ground) shape.peakTime = c.time + shape.shift;  // its crest on the sample itself
    w.push_back(sampleWavelet(shape, dt, samples));
  }
  return w;
}

// The linear system in relative terms: C_ij is the change of peak i, as a
// share of its target, per unit of wavelet j, the wavelet's polarity chosen
// so that it raises its own peak and its unit such that it raises it by the
// whole target (C_jj = 1). Rows and columns then share one scale whatever
// the periods, which the damped solve relies on.
struct System {
  SquareMatrix c;
  std::vector<double> unit;  // amplitude of wavelet j (unit of acc) per unit of b_j
};

// The ground acceleration at a sample depends on that sample alone.
PeakSensitivity sampleSensitivity(double time, double dt) {
  PeakSensitivity s;
  s.weight.assign(static_cast<size_t>(std::llround(time / dt)) + 1, 0.0);
  s.weight.back() = 1.0;
  return s;
}

// What a row's sensitivity and a column's wavelet depend on: two
// constraints of one key give the same raw entries.
struct Key {
  bool ground;
  double period, damping, time;
  auto operator<=>(const Key&) const = default;
};

// The raw entries of the last step's system, by key: peaks that stay where
// they were keep their rows and wavelets, so near convergence most entries
// are known. Reusing them gives the same values as computing them again.
struct KnownEntries {
  std::vector<Key> keys;
  std::vector<SampledWavelet> wavelets;           // of each column; empty once taken
  std::vector<PeakSensitivity> rows;              // of each row; empty where not formed or taken
  std::vector<DriftRemoval::Coefficients> terms;  // each row's response to the drift terms
  std::vector<DriftRemoval::Coefficients> poly;   // of each column's wavelet
  std::vector<double> response;                   // raw response of row i to wavelet j, row by row
  std::vector<double> overlap;                    // raw overlap of wavelets i and j; empty if not formed
};

std::vector<Key> keysOf(const std::vector<Constraint>& cs) {
  std::vector<Key> k;
  k.reserve(cs.size());
  for (const Constraint& c : cs) k.push_back({c.ground, c.period, c.damping, c.time});
  return k;
}

// For every key, its index among the known ones, or kUnknown.
std::vector<size_t> knownIndex(const std::vector<Key>& keys, const std::vector<Key>& known) {
  std::map<Key, size_t> where;
  for (size_t i = 0; i < known.size(); ++i) where.emplace(known[i], i);
  std::vector<size_t> out(keys.size(), kUnknown);
  for (size_t i = 0; i < keys.size(); ++i)
    if (const auto it = where.find(keys[i]); it != where.end()) out[i] = it->second;
  return out;
}

// Wavelet j as the record receives it: the record is brought to rest after
// every step, and that correction is linear (baseline.h), so the response to
// wavelet j is that to its samples less that to its own drift polynomial.
// Entries of `known` are reused, and `known` then describes this system.
System responseMatrix(const std::vector<Constraint>& cs, const std::vector<SampledWavelet>& wavelets,
                      const DriftRemoval& drift, double dt, size_t samples, const std::vector<size_t>& was,
                      KnownEntries& known) {
  const size_t n = cs.size(), m = known.keys.size();
  std::vector<DriftRemoval::Coefficients> poly(n);
  std::vector<double> full;
  for (size_t j = 0; j < n; ++j) {
    if (was[j] != kUnknown) {
      poly[j] = known.poly[was[j]];
      continue;
    }
    full.assign(samples, 0.0);
    std::copy(wavelets[j].values.begin(), wavelets[j].values.end(),
              full.begin() + static_cast<std::ptrdiff_t>(wavelets[j].first));
    poly[j] = drift.coefficients(full);
  }
  std::vector<double> raw(n * n);
  std::vector<PeakSensitivity> rows(n);
  std::vector<DriftRemoval::Coefficients> terms(n);
  for (size_t i = 0; i < n; ++i) {
    PeakSensitivity& w = rows[i];
    DriftRemoval::Coefficients& termResponse = terms[i];
    bool formed = false;
    if (was[i] != kUnknown && !known.rows[was[i]].weight.empty()) {
      w = std::exchange(known.rows[was[i]], PeakSensitivity{});
      termResponse = known.terms[was[i]];
      formed = true;
    }
    for (size_t j = 0; j < n; ++j) {
      if (was[i] != kUnknown && was[j] != kUnknown) {
        raw[i * n + j] = known.response[was[i] * m + was[j]];
        continue;
      }
      if (!formed) {
        w = cs[i].ground ? sampleSensitivity(cs[i].time, dt)
                         : peakSensitivity(samples, dt, cs[i].period, cs[i].damping, cs[i].time);
        for (size_t k = 0; k < DriftRemoval::kTerms; ++k)
          termResponse[k] = responseAtPeak(w, 0, drift.term(k));
        formed = true;
      }
      double r = responseAtPeak(w, wavelets[j].first, wavelets[j].values);
      for (size_t k = 0; k < DriftRemoval::kTerms; ++k) r -= poly[j][k] * termResponse[k];
      raw[i * n + j] = r;
    }
  }
  System s{SquareMatrix(n), std::vector<double>(n, 0.0)};
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) s.c(i, j) = cs[i].sign / cs[i].target * raw[i * n + j];
  for (size_t j = 0; j < n; ++j) {
    const double own = s.c(j, j);
    s.unit[j] = own != 0.0 ? 1.0 / own : 0.0;
    for (size_t i = 0; i < n; ++i) s.c(i, j) *= s.unit[j];
  }
  known.poly = std::move(poly);
  known.response = std::move(raw);
  known.rows = std::move(rows);
  known.terms = std::move(terms);
  return s;
}

// The energy of a step b (in units of the record's energy), b^T G b: G_ij is
// the integral of the product of wavelets i and j at their units. Wavelets
// of neighbouring periods overlap and mostly cancel, so only the whole Gram
// matrix, not its diagonal, measures what a step adds. The short wavelets
// that hold the peak acceleration are left free: they only take energy away,
// and the peak acceleration must hold whatever they cost. `known.overlap`,
// of the keys `was` refers to, is reused where formed and then replaced.
SquareMatrix energyPenalty(std::span<const double> acc, const std::vector<Constraint>& cs,
                           const std::vector<SampledWavelet>& wavelets, const System& system, double weight,
                           const std::vector<size_t>& was, size_t knownCount, KnownEntries& known) {
  double energy = 0.0;
  for (double a : acc) energy += a * a;
  const size_t n = wavelets.size();
  const bool reuse = known.overlap.size() == knownCount * knownCount;
  std::vector<double> raw(n * n, 0.0);
  SquareMatrix g(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i; j < n; ++j) {
      if (cs[i].ground || cs[j].ground) continue;
      const double o = reuse && was[i] != kUnknown && was[j] != kUnknown
                           ? known.overlap[was[i] * knownCount + was[j]]
                           : overlapProduct(wavelets[i], wavelets[j]);
      raw[i * n + j] = raw[j * n + i] = o;
      g(i, j) = g(j, i) = weight * o * system.unit[i] * system.unit[j] / energy;
    }
  known.overlap = std::move(raw);
  return g;
}

// The sum of wavelets that closes the misfit of the linearised system; with
// an energy weight > 0, the one that also adds little energy (the record
// keeps its Arias intensity and its strong-motion duration).
std::vector<double> waveletStep(std::span<const double> acc, double dt, std::span<const MatchPoint> points,
                                const Peaks& peaks, const DriftRemoval& drift, const MatchSettings& settings,
                                double energyWeight, bool holdNeighbours, KnownEntries& known) {
  const size_t n = acc.size();
  const std::vector<Constraint> cs = constraintsOf(acc, dt, points, peaks, settings.tolerance,
                                                   settings.peakGroundAcceleration, holdNeighbours);
  std::vector<Key> keys = keysOf(cs);
  const std::vector<size_t> was = knownIndex(keys, known.keys);
  std::vector<SampledWavelet> wavelets = placeWavelets(cs, dt, n, was, known.wavelets);
  const size_t knownCount = known.keys.size();
  const System system = responseMatrix(cs, wavelets, drift, dt, n, was, known);
  std::vector<double> misfit(cs.size());
  for (size_t i = 0; i < cs.size(); ++i) misfit[i] = 1.0 - cs[i].sd / cs[i].target;
  const SquareMatrix penalty =
      energyWeight > 0.0 ? energyPenalty(acc, cs, wavelets, system, energyWeight, was, knownCount, known)
                         : SquareMatrix(0);
  if (!(energyWeight > 0.0)) known.overlap.clear();
  known.keys = std::move(keys);
  const Solution b = solveAmplitudes(system.c, misfit, kMu, energyWeight > 0.0 ? &penalty : nullptr);

  std::vector<double> step(n, 0.0);
  for (size_t j = 0; j < cs.size(); ++j) {
    const double amp = b.x[j] * system.unit[j];
    const SampledWavelet& w = wavelets[j];
    for (size_t k = 0; k < w.values.size(); ++k) step[w.first + k] += amp * w.values[k];
  }
  known.wavelets = std::move(wavelets);
  return step;
}

std::vector<double> applyStep(std::span<const double> acc, const std::vector<double>& step, double factor,
                              const DriftRemoval& drift) {
  std::vector<double> next(acc.begin(), acc.end());
  for (size_t k = 0; k < next.size(); ++k) next[k] += factor * step[k];
  return drift.apply(next);
}

void requireValid(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                  const MatchSettings& s) {
  if (seed.size() < 3) throw std::invalid_argument("a record needs at least 3 samples");
  if (!(dt > 0.0)) throw std::invalid_argument("time step must be positive");
  if (!(s.tolerance > 0.0)) throw std::invalid_argument("tolerance must be positive");
  if (!(s.relaxation > 0.0 && s.relaxation <= 1.0))
    throw std::invalid_argument("relaxation must lie in (0, 1]");
  for (const MatchPoint& p : points)
    if (!(p.period > 0.0) || !(p.damping > 0.0 && p.damping < 1.0) || !(p.target > 0.0))
      throw std::invalid_argument("match points need positive periods and targets, damping in (0, 1)");
}

// How a pass steps: whether it weighs the energy added, whether it holds
// the neighbours of points that stay far below.
struct PassKind {
  bool keepEnergy, holdNeighbours;
};

// One pass of adjustments from the drift-free seed; the best state met.
MatchResult matchPass(std::vector<double> acc, Peaks peaks, double dt, std::span<const MatchPoint> points,
                      const MatchSettings& settings, const DriftRemoval& drift, PassKind kind) {
  MatchResult best{acc, 0, peaks.worst <= settings.tolerance, peaks.worst};
  double energyWeight = kind.keepEnergy ? kEnergyWeight : 0.0;
  KnownEntries known;
  for (int it = 1; it <= settings.maxIterations && !best.converged; ++it) {
    const std::vector<double> step =
        waveletStep(acc, dt, points, peaks, drift, settings, energyWeight, kind.holdNeighbours, known);
    double factor = settings.relaxation;
    std::vector<double> next = applyStep(acc, step, factor, drift);
    Peaks nextPeaks = findPeaks(next, dt, points);
    for (int h = 0; h < kHalvings && nextPeaks.worst >= peaks.worst; ++h) {
      factor *= 0.5;
      std::vector<double> shorter = applyStep(acc, step, factor, drift);
      Peaks shorterPeaks = findPeaks(shorter, dt, points);
      if (shorterPeaks.worst < nextPeaks.worst)
        next = std::move(shorter), nextPeaks = std::move(shorterPeaks);
    }
    acc = std::move(next);
    peaks = std::move(nextPeaks);
    if (peaks.worst < best.worst)
      best = {acc, it, peaks.worst <= settings.tolerance, peaks.worst};
    else
      energyWeight *= 0.5;
  }
  return best;
}

}  // namespace

double worstDeviation(std::span<const double> acc, double dt, std::span<const MatchPoint> points) {
  return findPeaks(acc, dt, points).worst;
}

MatchResult matchSpectrum(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                          const MatchSettings& settings) {
  requireValid(seed, dt, points, settings);
  const DriftRemoval drift(seed.size(), dt);
  std::vector<double> acc = drift.apply(seed);
  Peaks peaks = findPeaks(acc, dt, points);
  for (const OscillatorPeak& p : peaks.at)
    if (!(p.sd > 0.0)) throw std::invalid_argument("the record has no response to match");

  // Passes from the seed, each only where the ones before do not converge:
  // first those that keep the energy low, then those that close the misfit
  // alone; each second one holds the neighbours of points that stay far
  // below. The first that converges, or the best of all.
  constexpr PassKind kPasses[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  MatchResult best;
  int spent = 0;
  for (const PassKind& kind : kPasses) {
    MatchResult r = matchPass(acc, peaks, dt, points, settings, drift, kind);
    r.iterations += spent;
    spent += settings.maxIterations;
    if (spent == settings.maxIterations || r.worst < best.worst) best = std::move(r);
    if (best.converged) break;
  }
  return best;
}

MatchResult matchSpectrumChecked(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                 std::span<const MatchPoint> checks, const MatchSettings& settings) {
  std::vector<MatchPoint> solved(points.begin(), points.end());
  MatchResult current = matchSpectrum(seed, dt, solved, settings);
  if (!current.converged) return current;
  // Rounds continue from the state before with half steps and short passes:
  // the record is close already, and full steps that overshoot add energy
  // (Arias intensity) for nothing. The state kept has the smallest worst misfit
  // over the points and the checks.
  MatchSettings continued = settings;
  continued.relaxation *= 0.5;
  continued.maxIterations = std::min(settings.maxIterations, 10);
  MatchResult best;
  double bestWorst = 0.0;
  for (int round = 0;; ++round) {
    const Peaks at = findPeaks(current.acc, dt, checks);
    const double worst = std::max(current.worst, at.worst);
    if (round == 0 || worst < bestWorst) best = current, bestWorst = worst;
    if (bestWorst <= settings.tolerance || round == kCheckRounds) break;
    for (size_t i = 0; i < checks.size(); ++i)
      if (std::fabs(at.at[i].sd / checks[i].target - 1.0) > settings.tolerance) solved.push_back(checks[i]);
    const int spent = current.iterations;
    current = matchSpectrum(current.acc, dt, solved, continued);
    current.iterations += spent;
  }
  best.converged = bestWorst <= settings.tolerance;
  return best;
}

}  // namespace analysis
