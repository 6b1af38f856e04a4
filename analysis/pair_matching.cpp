#include "analysis/pair_matching.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>

#include "analysis/baseline.h"
#include "analysis/correlation.h"
#include "analysis/pair_step.h"
#include "analysis/ratio_extrema.h"
#include "analysis/spectrum.h"

namespace analysis {
namespace {

// After the first iteration each component is matched to its own target
// within this share of the pair's tolerance: the pair's measure is not the
// components' spectra scaled (its peak lies at another time and angle), so
// a component left at the edge of its tolerance leaves the measure there or
// beyond, and one already within would not move at all.
constexpr double kComponentShare = 0.5;
constexpr int kLaterIterations = 2;

// Calls body(damping, indices) once per damping of the points, with the
// indices of its points in their order.
template <class Body>
void forEachDamping(std::span<const MatchPoint> points, Body body) {
  std::vector<bool> done(points.size(), false);
  for (size_t first = 0; first < points.size(); ++first) {
    if (done[first]) continue;
    std::vector<size_t> group;
    for (size_t i = first; i < points.size(); ++i)
      if (!done[i] && points[i].damping == points[first].damping) group.push_back(i), done[i] = true;
    body(points[first].damping, group);
  }
}

// The search of rotdSpectrum that gives the measure exactly: RotD100's
// leaves the other angles' crests unsought.
RotDPeaks exactFor(PairMeasure measure) {
  return measure == PairMeasure::rotd100 ? RotDPeaks::exactRotD100 : RotDPeaks::exact;
}

// The pair's spectra at every point, in the points' order.
std::vector<RotDPoint> spectraAt(const ComponentRecord& h1, const ComponentRecord& h2,
                                 std::span<const MatchPoint> points, RotDPeaks sought) {
  std::vector<RotDPoint> out(points.size());
  forEachDamping(points, [&](double damping, const std::vector<size_t>& group) {
    std::vector<double> periods;
    for (size_t i : group) periods.push_back(points[i].period);
    const std::vector<RotDPoint> spectra = rotdSpectrum(h1, h2, periods, damping, sought);
    for (size_t k = 0; k < group.size(); ++k) out[group[k]] = spectra[k];
  });
  return out;
}

// Each component's target: its own peak times the correction target /
// measure that the pair needs at the point.
struct ComponentTargets {
  std::vector<MatchPoint> h1, h2;
};

ComponentTargets componentTargets(const ComponentRecord& h1, const ComponentRecord& h2,
                                  std::span<const MatchPoint> points, PairMeasure measure) {
  const std::vector<RotDPoint> spectra = spectraAt(h1, h2, points, RotDPeaks::exact);
  ComponentTargets t;
  for (size_t i = 0; i < points.size(); ++i) {
    const double correction = points[i].target / measureOf(spectra[i], measure);
    t.h1.push_back({points[i].period, points[i].damping, spectra[i].h1 * correction});
    t.h2.push_back({points[i].period, points[i].damping, spectra[i].h2 * correction});
  }
  return t;
}

double worstAtPoints(const ComponentRecord& h1, const ComponentRecord& h2, std::span<const MatchPoint> points,
                     PairMeasure measure) {
  const std::vector<double> m = pairMeasureAt(h1, h2, points, measure);
  double worst = 0.0;
  for (size_t i = 0; i < points.size(); ++i)
    worst = std::max(worst, std::fabs(m[i] / points[i].target - 1.0));
  return worst;
}

// Joins the points of `found` whose oscillator is not among `points` yet.
void join(std::vector<MatchPoint>& points, const std::vector<MatchPoint>& found) {
  for (const MatchPoint& f : found) {
    const bool known = std::any_of(points.begin(), points.end(), [&](const MatchPoint& p) {
      return p.period == f.period && p.damping == f.damping;
    });
    if (!known) points.push_back(f);
  }
}

// The settings of one component's step: the first, from the seed, a whole
// match at the pair's tolerance; each after it a short one (kLaterIterations
// adjustments a pass) within kComponentShare of it, so that the pair's
// measure is corrected at every outer iteration, as the method steps.
MatchSettings componentSettings(const MatchSettings& pair, int round) {
  MatchSettings s = pair;
  if (round > 0) {
    s.tolerance *= kComponentShare;
    s.maxIterations = std::min(s.maxIterations, kLaterIterations);
  }
  return s;
}

// The worst misfit of a state over the points and, where the points are
// met, over the band too; the extrema outside the tolerance.
struct Judged {
  double worst;
  std::vector<MatchPoint> outside;
};

// The ratio of the measure to the target at the periods, at one damping.
std::vector<double> ratiosAt(const ComponentRecord& h1, const ComponentRecord& h2,
                             std::span<const double> periods, double damping, const MatchBand& band,
                             PairMeasure measure) {
  const std::vector<RotDPoint> spectra = rotdSpectrum(h1, h2, periods, damping, exactFor(measure));
  std::vector<double> ratios(periods.size());
  for (size_t i = 0; i < periods.size(); ++i)
    ratios[i] = measureOf(spectra[i], measure) / band.target(periods[i], damping);
  return ratios;
}

// The search of ratio_extrema.h narrows each extremum of the scan on its
// two scan intervals; at the band's scan density (1000 periods a decade) a
// narrowed extremum lay at most 0.0048 beyond its nearest scan value on
// unmatched recorded pairs (El Centro and a synthetic record, RotD50 and
// RotD100, 0.05-3 s), so only the extrema within kNarrowMargin of a bound
// can pass it and only those are narrowed: the rotated peaks cost 180
// angles a period.
constexpr double kNarrowMargin = 0.01;

// The band's extrema that may lie below `low` or above `high`, each
// narrowed; the lowest and highest also over the scan.
BandExtremes narrowedExtremes(const ComponentRecord& h1, const ComponentRecord& h2, const MatchBand& band,
                              PairMeasure measure, const std::optional<std::pair<double, double>>& bounds) {
  if (band.dampings.empty() || !band.target)
    throw std::invalid_argument("the band needs a damping and a target");
  const std::vector<double> scan = logSpacedPeriods(band.first, band.last, band.perDecade);
  BandExtremes out;
  bool first = true;
  for (const double damping : band.dampings) {
    const std::vector<double> r = ratiosAt(h1, h2, scan, damping, band, measure);
    const auto [lowest, highest] = std::minmax_element(r.begin(), r.end());
    const double low = bounds ? bounds->first : *lowest, high = bounds ? bounds->second : *highest;
    const auto keep = [&](const BandExtremum& e) {
      if (first || e.ratio < out.lowest.ratio) out.lowest = e;
      if (first || e.ratio > out.highest.ratio) out.highest = e;
      first = false;
    };
    keep({scan[static_cast<size_t>(lowest - r.begin())], damping, *lowest});
    keep({scan[static_cast<size_t>(highest - r.begin())], damping, *highest});
    const RatioAt ratioAt = [&](std::span<const double> periods) {
      return ratiosAt(h1, h2, periods, damping, band, measure);
    };
    // Every candidate with its two scan neighbours, in one scan of their
    // union: a candidate stays an extremum of it (its neighbours are its
    // own), so one search narrows them all in one batch a round; brackets
    // across the gaps between candidates only add true values of the ratio.
    std::vector<bool> near(scan.size(), false);
    for (size_t i = 0; i < scan.size(); ++i) {
      const bool minimum = (i == 0 || r[i] <= r[i - 1]) && (i + 1 == scan.size() || r[i] <= r[i + 1]);
      const bool maximum = (i == 0 || r[i] >= r[i - 1]) && (i + 1 == scan.size() || r[i] >= r[i + 1]);
      if (!(minimum && r[i] <= low + kNarrowMargin) && !(maximum && r[i] >= high - kNarrowMargin)) continue;
      for (size_t k = i == 0 ? 0 : i - 1; k <= std::min(i + 1, scan.size() - 1); ++k) near[k] = true;
    }
    std::vector<double> candidates;
    for (size_t i = 0; i < scan.size(); ++i)
      if (near[i]) candidates.push_back(scan[i]);
    if (candidates.empty()) continue;
    const RatioExtrema e = findRatioExtrema(ratioAt, candidates);
    for (const std::vector<RatioPoint>* found : {&e.minima, &e.maxima})
      for (const RatioPoint& p : *found) {
        out.extrema.push_back({p.period, damping, p.ratio});
        keep(out.extrema.back());
      }
  }
  out.worst = std::max(std::fabs(out.lowest.ratio - 1.0), std::fabs(out.highest.ratio - 1.0));
  return out;
}

Judged judge(std::span<const double> a1, std::span<const double> a2, double dt,
             std::span<const MatchPoint> points, const MatchBand& band, double tolerance,
             PairMeasure measure) {
  const std::vector<double> w1 = asWritten(a1, band.quantum), w2 = asWritten(a2, band.quantum);
  const ComponentRecord h1{w1, dt}, h2{w2, dt};
  const double atPoints = worstAtPoints(h1, h2, points, measure);
  if (atPoints > tolerance) return {atPoints, {}};
  const BandExtremes extremes =
      narrowedExtremes(h1, h2, band, measure, std::pair{1.0 - tolerance, 1.0 + tolerance});
  return {std::max(atPoints, extremes.worst), pointsOutside(extremes, band, tolerance)};
}

}  // namespace

double measureOf(const RotDPoint& p, PairMeasure measure) {
  return measure == PairMeasure::rotd100 ? p.rotd100 : p.rotd50;
}

std::vector<double> pairMeasureAt(const ComponentRecord& h1, const ComponentRecord& h2,
                                  std::span<const MatchPoint> points, PairMeasure measure) {
  const std::vector<RotDPoint> spectra = spectraAt(h1, h2, points, exactFor(measure));
  std::vector<double> out;
  out.reserve(spectra.size());
  for (const RotDPoint& p : spectra) out.push_back(measureOf(p, measure));
  return out;
}

BandExtremes pairBandExtremes(const ComponentRecord& h1, const ComponentRecord& h2, const MatchBand& band,
                              PairMeasure measure) {
  return narrowedExtremes(h1, h2, band, measure, std::nullopt);
}

namespace {

PairMatchResult matchByComponents(std::span<const double> h1, std::span<const double> h2, double dt,
                                  std::span<const MatchPoint> points, const MatchBand& band,
                                  const PairSettings& settings, PairMeasure measure) {
  const double tolerance = settings.h1.tolerance;
  std::vector<MatchPoint> solved(points.begin(), points.end());
  std::vector<double> a1(h1.begin(), h1.end()), a2(h2.begin(), h2.end());
  PairMatchResult best;
  int spent1 = 0, spent2 = 0;
  for (int round = 0; round < kPairRounds; ++round) {
    const ComponentTargets targets = componentTargets({a1, dt}, {a2, dt}, solved, measure);
    MatchResult r1 = matchSpectrum(a1, dt, targets.h1, componentSettings(settings.h1, round));
    MatchResult r2 = matchSpectrum(a2, dt, targets.h2, componentSettings(settings.h2, round));
    spent1 += r1.iterations, spent2 += r2.iterations;
    r1.iterations = spent1, r2.iterations = spent2;
    const Judged j = judge(r1.acc, r2.acc, dt, solved, band, tolerance, measure);
    a1 = r1.acc, a2 = r2.acc;
    if (round == 0 || j.worst < best.worst) best = {std::move(r1), std::move(r2), round + 1, false, j.worst};
    if (best.worst <= tolerance) break;
    join(solved, j.outside);
  }
  best.converged = best.worst <= tolerance;
  best.h1.converged = best.h2.converged = best.converged;
  best.h1.worst = best.h2.worst = best.worst;
  return best;
}

// The points of the direct step and each one's component shares, from the
// seed at rest.
struct SharedPoints {
  std::vector<MatchPoint> points;
  std::vector<ComponentShares> shares;
};

void joinShared(SharedPoints& sp, const std::vector<MatchPoint>& found, const ComponentRecord& h1,
                const ComponentRecord& h2) {
  const size_t before = sp.points.size();
  join(sp.points, found);
  const std::span<const MatchPoint> added(sp.points.begin() + static_cast<std::ptrdiff_t>(before),
                                          sp.points.end());
  for (const RotDPoint& p : spectraAt(h1, h2, added, RotDPeaks::exact)) {
    if (!(p.rotd100 > 0.0)) throw std::invalid_argument("the record has no response to match");
    sp.shares.push_back({p.h1 / p.rotd100, p.h2 / p.rotd100});
  }
}

// A state of the direct step: the records at rest, the pair's spectra at
// the points and the worst misfit of its RotD100 there.
struct PairState {
  std::vector<double> a1, a2;
  std::vector<RotDPoint> spectra;
  double worst = 0.0;
};

PairState stateOf(std::vector<double> a1, std::vector<double> a2, double dt, const SharedPoints& sp) {
  PairState s{std::move(a1), std::move(a2), {}, 0.0};
  s.spectra = spectraAt({s.a1, dt}, {s.a2, dt}, sp.points, RotDPeaks::exactRotD100);
  for (size_t i = 0; i < sp.points.size(); ++i) {
    const double target = sp.points[i].target;
    const RotDPoint& p = s.spectra[i];
    s.worst = std::max(s.worst, std::fabs(p.rotd100 / target - 1.0));
  }
  return s;
}

// The state after `factor` times the step, each component brought to rest.
PairState stepped(const PairState& s, const PairStep& step, double factor, double dt, const SharedPoints& sp,
                  const DriftRemoval& drift) {
  std::vector<double> a1 = s.a1, a2 = s.a2;
  for (size_t k = 0; k < a1.size(); ++k) a1[k] += factor * step.h1[k], a2[k] += factor * step.h2[k];
  return stateOf(drift.apply(a1), drift.apply(a2), dt, sp);
}

// As the single component's step: one that does not lower the worst misfit
// is retried at half, then a quarter of its length, the better kept.
constexpr int kHalvings = 2;
// Weight of the step's energy relative to the pair's, at the start; halved
// after every step that does not improve on the best state.
constexpr double kEnergyWeight = 2.0;
// The rows that keep the ratio of the components' spectra can hold RotD100
// a little outside the tolerance at a period (2 of the 20 pairs of
// bench/README.md at 5 %): after this many steps that do not improve on the
// best state, their weight is halved with the energy's after each further
// one, down to a quarter of kShareWeight (on those two pairs the ratio then
// moves by 0.20 and 0.23; halved without that floor, by up to 0.47).
constexpr int kFailuresBeforeSharesGive = 4;
constexpr double kLeastShareWeight = kShareWeight / 4.0;
// The correlation row of the step (settings' correlationLimit): active
// where |rho| lies beyond this share of the limit, it draws rho to that
// share, so that the steps after it, which do not see it, leave rho inside
// the limit; weighed as a peak row.
constexpr double kCorrelationHeld = 0.75;
constexpr double kCorrelationWeight = 3.0;

std::optional<CorrelationRow> correlationRow(const PairState& s, double limit) {
  if (!(limit > 0.0)) return std::nullopt;
  const double rho = correlationCoefficient(s.a1, s.a2), held = kCorrelationHeld * limit;
  if (std::fabs(rho) <= held) return std::nullopt;
  return CorrelationRow{std::copysign(held, rho), kCorrelationWeight};
}

// A state within the tolerance whose PGA lies further than this from a
// component's own (|pga / asked - 1|) is stepped on, at most kPgaSteps
// times: the ground rows, soft, may not have drawn it in yet. Of the states
// within the tolerance, the one nearest the PGAs is kept.
constexpr double kPgaSought = 0.05;
constexpr int kPgaSteps = 2;

double pgaDeparture(const PairState& s, const PairSettings& settings) {
  double off = 0.0;
  for (const auto& [acc, pga] : {std::pair{&s.a1, settings.h1.peakGroundAcceleration},
                                 std::pair{&s.a2, settings.h2.peakGroundAcceleration}}) {
    if (!(pga > 0.0)) continue;
    double peak = 0.0;
    for (const double a : *acc) peak = std::max(peak, std::fabs(a));
    off = std::max(off, std::fabs(peak / pga - 1.0));
  }
  return off;
}

// Steps at most, in adjustments of one component's pass. At 2 % damping
// RotD100 dips deeply between the points, and a pair there may need 60 to
// 120 steps: with two passes 38 of the 240 pairs of the pair corpus
// (bench/README.md), all at 2 %, stopped just outside the tolerance; four
// passes converge 34 of them. A pair stops once it is converged (and its
// PGA steps taken), so the passes added change only pairs that had not
// stopped within two.
constexpr int kDirectPasses = 4;
// Where those do not converge, the same steps continue to this many passes:
// six converged 10 of the 12 pairs at 2 % of `--seed 3` that four leave
// just outside. A pair converged within four stops where it stopped.
constexpr int kMoreDirectPasses = 6;

// What one search of the direct step holds beyond the points' peaks: the
// competing rotated peaks of each point above its target (0: none), and
// the steps at most, in passes.
struct DirectSearch {
  size_t competingPeaks;
  int passes;
};

PairState relaxedStep(const PairState& s, const PairStep& step, double relaxation, double dt,
                      const SharedPoints& sp, const DriftRemoval& drift) {
  double factor = relaxation;
  PairState next = stepped(s, step, factor, dt, sp, drift);
  for (int h = 0; h < kHalvings && next.worst >= s.worst; ++h) {
    factor *= 0.5;
    PairState shorter = stepped(s, step, factor, dt, sp, drift);
    if (shorter.worst < next.worst) next = std::move(shorter);
  }
  return next;
}

// The rows of one step: pairRows', with the search's competing peaks among
// the first `held`, after the points' own.
struct StepRows {
  std::vector<PairRow> rows;
  size_t held;
};

StepRows stepRows(const PairState& s, double dt, const SharedPoints& sp, const PairSettings& settings,
                  double shareWeight, const DirectSearch& search) {
  StepRows r{pairRows({s.a1, dt}, {s.a2, dt}, sp.points, s.spectra, sp.shares,
                      {settings.h1.peakGroundAcceleration, settings.h2.peakGroundAcceleration}, shareWeight),
             sp.points.size()};
  if (search.competingPeaks == 0) return r;
  const std::vector<PairRow> competing = competingRows(
      {s.a1, dt}, {s.a2, dt}, std::span(r.rows).first(r.held), settings.h1.tolerance, search.competingPeaks);
  r.rows.insert(r.rows.begin() + static_cast<std::ptrdiff_t>(r.held), competing.begin(), competing.end());
  r.held += competing.size();
  return r;
}

// One search of the direct step of pair_step.h from the seeds at rest,
// until the pair's RotD100 lies within the tolerance at the points and over
// the band; the extrema outside join the points as they are found. Steps
// stop after `firstPasses` passes where the state kept is within the
// tolerance, else after the search's passes.
PairMatchResult directSearch(std::span<const double> h1, std::span<const double> h2, double dt,
                             std::span<const MatchPoint> points, const MatchBand& band,
                             const PairSettings& settings, const DirectSearch& search, int firstPasses) {
  const double tolerance = settings.h1.tolerance;
  const DriftRemoval drift(h1.size(), dt);
  const std::vector<double> seed1 = drift.apply(h1), seed2 = drift.apply(h2);
  SharedPoints sp;
  joinShared(sp, {points.begin(), points.end()}, {seed1, dt}, {seed2, dt});
  PairState s = stateOf(seed1, seed2, dt, sp);
  PairMatchResult best;
  bool first = true;
  double energyWeight = kEnergyWeight;
  double shareWeight = kShareWeight;
  int failures = 0;  // steps that did not improve on the best state
  double bestPgaOff = 0.0;
  int pgaSteps = 0;  // steps taken for the PGA after the measure was met
  const int steps = firstPasses * settings.h1.maxIterations, most = search.passes * settings.h1.maxIterations;
  for (int it = 0;; ++it) {
    // The state judged: over the points, and over the band once they are met.
    const Judged j = s.worst > tolerance
                         ? Judged{s.worst, {}}
                         : judge(s.a1, s.a2, dt, sp.points, band, tolerance, PairMeasure::rotd100);
    const double pgaOff = pgaDeparture(s, settings);
    const bool within = j.worst <= tolerance, bestWithin = !first && best.worst <= tolerance;
    if (first || (within && bestWithin ? pgaOff < bestPgaOff : j.worst < best.worst)) {
      best = {{s.a1, it, false, j.worst}, {s.a2, it, false, j.worst}, it, false, j.worst};
      bestPgaOff = pgaOff;
      first = false;
    } else {
      energyWeight *= 0.5;
      if (++failures > kFailuresBeforeSharesGive)
        shareWeight = std::max(0.5 * shareWeight, kLeastShareWeight);
    }
    if (best.worst <= tolerance && (bestPgaOff <= kPgaSought || ++pgaSteps > kPgaSteps)) break;
    if (it >= steps && (best.worst <= tolerance || it >= most)) break;
    if (!j.outside.empty()) {
      joinShared(sp, j.outside, {seed1, dt}, {seed2, dt});
      s = stateOf(std::move(s.a1), std::move(s.a2), dt, sp);
    }
    const StepRows r = stepRows(s, dt, sp, settings, shareWeight, search);
    const PairStep step = rotd100Step({s.a1, dt}, {s.a2, dt}, r.rows, r.held, drift, energyWeight,
                                      correlationRow(s, settings.correlationLimit));
    s = relaxedStep(s, step, settings.h1.relaxation, dt, sp, drift);
  }
  best.converged = best.h1.converged = best.h2.converged = best.worst <= tolerance;
  return best;
}

// The direct step's searches, each only where those before it fail: the
// points' peaks alone, for kDirectPasses passes and, where the state kept is
// not within the tolerance, on to kMoreDirectPasses; then, from the seeds
// again, with up to kManyCompetingPeaks competing rotated peaks of each
// point above its target lowered at once, for the soft-soil targets at
// 10 % damping whose rotated responses have several peaks near the largest
// (competingRows). The later search is kept only where it converges, so a
// pair that converges in the first keeps its result and one that fails
// keeps the first's state.
PairMatchResult matchRotd100Directly(std::span<const double> h1, std::span<const double> h2, double dt,
                                     std::span<const MatchPoint> points, const MatchBand& band,
                                     const PairSettings& settings) {
  requireMatchable(h1, dt, points, settings.h1);
  PairMatchResult first =
      directSearch(h1, h2, dt, points, band, settings, {0, kMoreDirectPasses}, kDirectPasses);
  if (first.converged) return first;
  PairMatchResult many = directSearch(h1, h2, dt, points, band, settings,
                                      {kManyCompetingPeaks, kMoreDirectPasses}, kMoreDirectPasses);
  if (!many.converged) return first;
  // The first search, not converged, took all its steps.
  const int spent = kMoreDirectPasses * settings.h1.maxIterations;
  many.rounds += spent;
  many.h1.iterations += spent, many.h2.iterations += spent;
  return many;
}

}  // namespace

PairMatchResult matchPair(std::span<const double> h1, std::span<const double> h2, double dt,
                          std::span<const MatchPoint> points, const MatchBand& band,
                          const PairSettings& settings, PairMeasure measure) {
  requireSameSampling({h1, dt}, {h2, dt});
  if (measure == PairMeasure::rotd100 && settings.method == PairMethod::direct)
    return matchRotd100Directly(h1, h2, dt, points, band, settings);
  return matchByComponents(h1, h2, dt, points, band, settings, measure);
}

}  // namespace analysis
