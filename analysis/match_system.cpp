#include "analysis/match_system.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "analysis/dense_solve.h"
#include "kernels/dispatch.h"

namespace analysis::matching {
namespace {

// Damping of the least-squares solve (dense_solve.h) for the unit-diagonal
// system: suppresses the combinations of neighbouring wavelets whose effect
// is below 2 % of a single wavelet's, which only cancel each other.
constexpr double kMu = 0.02;

// One step's system as it is assembled: what it is built on, the entries
// formed so far, and the entries of the step before.
struct Assembly {
  const std::vector<Constraint>& cs;
  double dt;
  size_t samples;
  const DriftRemoval& drift;
  Taper taper;
  SystemCache& cache;
  SystemEntries entries;
};

std::vector<Key> keysOf(const std::vector<Constraint>& cs) {
  std::vector<Key> k;
  k.reserve(cs.size());
  for (const Constraint& c : cs) k.push_back({c.ground, c.period, c.damping, c.time});
  return k;
}

// Bytes of wavelets a block of columns holds: the block stays in the
// processor's second-level cache while every row is dotted with it, so the
// wavelets are read from memory once per block rather than once per row.
constexpr size_t kBlockBytes = size_t{512} << 10;

// The dot products termOf(i, j) of every row i and column j (both below n)
// that are wanted(i, j), formed a block of columns at a time
// (kernels::dotProducts: the same sums as one at a time), handed to
// store(i, j, sum).
template <class Wanted, class TermOf, class Store>
void blockedDots(const std::vector<SampledWavelet>& wavelets, const Wanted& wanted, const TermOf& termOf,
                 const Store& store) {
  const size_t n = wavelets.size();
  std::vector<kernels::DotTerm> dots;
  std::vector<std::pair<size_t, size_t>> at;
  std::vector<double> sums;
  for (size_t b = 0; b < n;) {
    size_t e = b, bytes = 0;
    while (e < n && (e == b || bytes < kBlockBytes)) bytes += wavelets[e].values.size() * sizeof(double), ++e;
    dots.clear(), at.clear();
    for (size_t i = 0; i < n; ++i)
      for (size_t j = b; j < e; ++j)
        if (wanted(i, j)) dots.push_back(termOf(i, j)), at.emplace_back(i, j);
    sums.resize(dots.size());
    kernels::dotProducts(dots, sums);
    for (size_t k = 0; k < at.size(); ++k) store(at[k].first, at[k].second, sums[k]);
    b = e;
  }
}

// The wavelet of each constraint placed at its peak, kept within the record
// so that it acts on it (a peak in the free vibration after the record is
// moved to the record's end).
void placeWavelets(Assembly& s) {
  const double end = static_cast<double>(s.samples - 1) * s.dt;
  std::vector<SampledWavelet>& w = s.entries.wavelets;
  w.reserve(s.cs.size());
  for (size_t j = 0; j < s.cs.size(); ++j) {
    const Constraint& c = s.cs[j];
    if (s.cache.knows(j)) {
      SampledWavelet known = s.cache.takeWavelet(j);
      if (!known.values.empty()) {
        w.push_back(std::move(known));
        continue;
      }
    }
    Wavelet shape = makeWavelet(c.period, c.damping, std::min(c.time, end), s.taper);
    if (c.ground) shape.peakTime = c.time + shape.shift;  // its crest on the sample itself
    w.push_back(sampleWavelet(shape, s.dt, s.samples));
  }
}

// The drift polynomial of each column's wavelet (baseline.h).
void driftOfColumns(Assembly& s) {
  const size_t n = s.cs.size();
  std::vector<DriftRemoval::Coefficients>& poly = s.entries.poly;
  poly.resize(n);
  for (size_t j = 0; j < n; ++j) {
    const SampledWavelet& w = s.entries.wavelets[j];
    poly[j] = s.cache.knows(j) ? s.cache.poly(j) : s.drift.coefficientsOfPulse(w.first, w.values);
  }
}

// The ground acceleration at a sample depends on that sample alone.
PeakSensitivity sampleSensitivity(double time, double dt) {
  PeakSensitivity w;
  w.weight.assign(static_cast<size_t>(std::llround(time / dt)) + 1, 0.0);
  w.weight.back() = 1.0;
  return w;
}

// Row i's sensitivity and its response to the drift terms, formed afresh.
void formRow(const Assembly& s, size_t i, PeakSensitivity& w, DriftRemoval::Coefficients& termResponse) {
  const Constraint& c = s.cs[i];
  w = c.ground ? sampleSensitivity(c.time, s.dt)
               : peakSensitivity(s.samples, s.dt, c.period, c.damping, c.time);
  for (size_t k = 0; k < DriftRemoval::kTerms; ++k) termResponse[k] = responseAtPeak(w, 0, s.drift.term(k));
}

// Raw responses of every row to every column: wavelet j as the record
// receives it, brought to rest after the step, and that correction is linear
// (baseline.h), so the response to wavelet j is that to its samples less
// that to its own drift polynomial. A row is formed only where one of its
// entries is not known.
void rawResponses(Assembly& s) {
  const size_t n = s.cs.size();
  SystemEntries& e = s.entries;
  e.response.assign(n * n, 0.0);
  e.rows.assign(n, PeakSensitivity{});
  e.terms.assign(n, DriftRemoval::Coefficients{});
  const auto known = [&](size_t i, size_t j) { return s.cache.knows(i) && s.cache.knows(j); };
  bool anyUnknown = false;
  for (size_t j = 0; j < n; ++j) anyUnknown = anyUnknown || !s.cache.knows(j);
  for (size_t i = 0; i < n; ++i) {
    PeakSensitivity& w = e.rows[i];
    if (s.cache.knows(i)) {
      w = s.cache.takeRow(i);
      if (!w.weight.empty()) e.terms[i] = s.cache.terms(i);
    }
    if (w.weight.empty() && (anyUnknown || !s.cache.knows(i))) formRow(s, i, w, e.terms[i]);
    for (size_t j = 0; j < n; ++j)
      if (known(i, j)) e.response[i * n + j] = s.cache.response(i, j);
  }
  blockedDots(
      e.wavelets, [&](size_t i, size_t j) { return !known(i, j); },
      [&](size_t i, size_t j) { return responseTerm(e.rows[i], e.wavelets[j].first, e.wavelets[j].values); },
      [&](size_t i, size_t j, double sum) {
        double r = sum;
        for (size_t k = 0; k < DriftRemoval::kTerms; ++k) r -= e.poly[j][k] * e.terms[i][k];
        e.response[i * n + j] = r;
      });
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

System relativeSystem(const Assembly& s) {
  const size_t n = s.cs.size();
  System sys{SquareMatrix(n), std::vector<double>(n, 0.0)};
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      sys.c(i, j) = s.cs[i].sign / s.cs[i].target * s.entries.response[i * n + j];
  for (size_t j = 0; j < n; ++j) {
    const double own = sys.c(j, j);
    sys.unit[j] = own != 0.0 ? 1.0 / own : 0.0;
    for (size_t i = 0; i < n; ++i) sys.c(i, j) *= sys.unit[j];
  }
  return sys;
}

// The energy of a step b (in units of the record's energy), b^T G b: G_ij is
// the integral of the product of wavelets i and j at their units. Wavelets
// of neighbouring periods overlap and mostly cancel, so only the whole Gram
// matrix, not its diagonal, measures what a step adds. The short wavelets
// that hold the peak acceleration are left free: they only take energy away,
// and the peak acceleration must hold whatever they cost.
SquareMatrix energyPenalty(Assembly& s, std::span<const double> acc, const System& system, double weight) {
  double energy = 0.0;
  for (double a : acc) energy += a * a;
  const size_t n = s.cs.size();
  const bool reuse = s.cache.hasOverlaps();
  std::vector<double>& raw = s.entries.overlap;
  raw.assign(n * n, 0.0);
  const std::vector<SampledWavelet>& w = s.entries.wavelets;
  const auto free = [&](size_t i, size_t j) { return !s.cs[i].ground && !s.cs[j].ground; };
  const auto known = [&](size_t i, size_t j) { return reuse && s.cache.knows(i) && s.cache.knows(j); };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i; j < n; ++j)
      if (free(i, j) && known(i, j)) raw[i * n + j] = raw[j * n + i] = s.cache.overlap(i, j);
  blockedDots(
      w, [&](size_t i, size_t j) { return j >= i && free(i, j) && !known(i, j); },
      [&](size_t i, size_t j) { return overlapTerm(w[i], w[j]); },
      [&](size_t i, size_t j, double sum) { raw[i * n + j] = raw[j * n + i] = sum; });
  SquareMatrix g(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i; j < n; ++j)
      if (free(i, j)) g(i, j) = g(j, i) = weight * raw[i * n + j] * system.unit[i] * system.unit[j] / energy;
  return g;
}

}  // namespace

void SystemCache::lookUp(const std::vector<Key>& keys) {
  std::map<Key, size_t> where;
  for (size_t i = 0; i < last_.keys.size(); ++i) where.emplace(last_.keys[i], i);
  was_.assign(keys.size(), kUnknown);
  for (size_t i = 0; i < keys.size(); ++i)
    if (const auto it = where.find(keys[i]); it != where.end()) was_[i] = it->second;
}

SampledWavelet SystemCache::takeWavelet(size_t j) { return std::exchange(last_.wavelets[was_[j]], {}); }

PeakSensitivity SystemCache::takeRow(size_t j) { return std::exchange(last_.rows[was_[j]], {}); }

std::vector<double> waveletStep(std::span<const double> acc, double dt, const std::vector<Constraint>& cs,
                                const DriftRemoval& drift, double energyWeight, Taper taper,
                                SystemCache& cache) {
  Assembly s{cs, dt, acc.size(), drift, taper, cache, {}};
  s.entries.keys = keysOf(cs);
  cache.lookUp(s.entries.keys);
  placeWavelets(s);
  driftOfColumns(s);
  rawResponses(s);
  const System system = relativeSystem(s);
  std::vector<double> misfit(cs.size());
  for (size_t i = 0; i < cs.size(); ++i) misfit[i] = 1.0 - cs[i].sd / cs[i].target;
  const bool weighed = energyWeight > 0.0;
  const SquareMatrix penalty = weighed ? energyPenalty(s, acc, system, energyWeight) : SquareMatrix(0);
  const Solution b = solveAmplitudes(system.c, misfit, kMu, weighed ? &penalty : nullptr);

  std::vector<double> step(acc.size(), 0.0);
  for (size_t j = 0; j < cs.size(); ++j) {
    const double amp = b.x[j] * system.unit[j];
    const SampledWavelet& w = s.entries.wavelets[j];
    for (size_t k = 0; k < w.values.size(); ++k) step[w.first + k] += amp * w.values[k];
  }
  cache.keep(std::move(s.entries));
  return step;
}

}  // namespace analysis::matching
