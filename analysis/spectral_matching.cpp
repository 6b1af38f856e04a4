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
// peak is too high gets a second row for that peak (competing_peak.h; in the
// checked match's later searches, up to kManyCompetingPeaks of them), so
// lowering one does not let the other take its place; and, when a peak
// ground acceleration is given, samples more than kPgaMargin above it get a
// row of their own with a short wavelet centred on them (or the largest
// sample, when it lies that far below).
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
// The parts: match_constraints.h chooses the peaks a step brings to their
// targets, match_system.h assembles and solves the step's linear system,
// match_band.h finds where the band between the points strays, and this file
// drives the passes and the rounds of checks.
//
// Invariants: the verdict (converged, worst) and the reported extremes are
// always the exact spectrum's, crests between sub-steps included; only the
// rows and wavelets of a step sit at the nearest sub-step's end
// (match_constraints.h). Every state the iteration evaluates, the seed's
// included, has been brought to rest by the drift removal, so the state
// returned ends at rest whichever it is; entries of the system reused from the step before
// equal those computed afresh; the result depends only on the inputs, never
// on timing or the kernel set.
#include "analysis/spectral_matching.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "analysis/baseline.h"
#include "analysis/match_band.h"
#include "analysis/match_constraints.h"
#include "analysis/match_system.h"
#include "analysis/oscillator.h"

namespace analysis {
namespace {

using matching::Peaks;

// A step that does not lower the worst misfit is retried at half, then a
// quarter of its length: peaks that jump to another time make the
// linearisation overshoot, and a long step that misses adds energy for nothing.
constexpr int kHalvings = 2;
// Weight of the step's energy in the solve, relative to the record's, at the
// start of a pass that keeps the energy low; halved after every step that
// does not improve on the best state, so that the misfit wins near the end.
constexpr double kEnergyWeight = 2.0;

// How a pass steps: whether it weighs the energy added, whether it holds
// the neighbours of points that stay far below, with which wavelets.
struct PassKind {
  bool keepEnergy, holdNeighbours;
  Taper taper;
};

// What every pass of one match works on.
struct Match {
  double dt;
  std::span<const MatchPoint> points;
  const MatchSettings& settings;
  const DriftRemoval& drift;
};

// A record and the peaks of the points on it.
struct State {
  std::vector<double> acc;
  Peaks peaks;
};

// One adjustment: the step that the linearised system at the constraints of
// the state's peaks asks for, in units of the record.
std::vector<double> adjustment(const Match& m, const State& s, PassKind kind, double energyWeight,
                               matching::SystemCache& cache) {
  const matching::ConstraintRules rules{m.settings.tolerance, m.settings.peakGroundAcceleration,
                                        m.settings.pgaMargin, kind.holdNeighbours, m.settings.competingPeaks};
  const std::vector<matching::Constraint> cs = matching::constraintsOf(s.acc, m.dt, m.points, s.peaks, rules);
  return matching::waveletStep(s.acc, m.dt, cs, m.drift, energyWeight, kind.taper, cache);
}

// The state after `factor` times the step, brought to rest.
State stepped(const Match& m, const State& s, const std::vector<double>& step, double factor) {
  std::vector<double> next = s.acc;
  for (size_t k = 0; k < next.size(); ++k) next[k] += factor * step[k];
  next = m.drift.apply(next);
  Peaks peaks = matching::findPeaks(next, m.dt, m.points);
  return {std::move(next), std::move(peaks)};
}

// The state after a step at the relaxation or, when that does not lower the
// worst misfit, after the better of it and its half, then its quarter.
State relaxedStep(const Match& m, const State& s, const std::vector<double>& step) {
  double factor = m.settings.relaxation;
  State next = stepped(m, s, step, factor);
  for (int h = 0; h < kHalvings && next.peaks.worst >= s.peaks.worst; ++h) {
    factor *= 0.5;
    State shorter = stepped(m, s, step, factor);
    if (shorter.peaks.worst < next.peaks.worst) next = std::move(shorter);
  }
  return next;
}

// The system's entries of the first step of the last pass run with each
// taper. They depend on the constraints' keys alone (match_system.h), so a
// later pass with that taper starts from them: one from the same record
// finds most of its first step known.
struct FirstSteps {
  matching::SystemCache lengthened, hancock;
  matching::SystemCache& of(Taper t) { return t == Taper::lengthened ? lengthened : hancock; }
};

// One pass of adjustments from the drift-free seed; the best state met.
MatchResult matchPass(const Match& m, State s, PassKind kind, FirstSteps& firstSteps) {
  const double tolerance = m.settings.tolerance;
  MatchResult best{s.acc, 0, s.peaks.worst <= tolerance, s.peaks.worst};
  double energyWeight = kind.keepEnergy ? kEnergyWeight : 0.0;
  matching::SystemCache cache = firstSteps.of(kind.taper);
  for (int it = 1; it <= m.settings.maxIterations && !best.converged; ++it) {
    const std::vector<double> step = adjustment(m, s, kind, energyWeight, cache);
    if (it == 1) firstSteps.of(kind.taper) = cache;
    s = relaxedStep(m, s, step);
    if (s.peaks.worst < best.worst)
      best = {s.acc, it, s.peaks.worst <= tolerance, s.peaks.worst};
    else
      energyWeight *= 0.5;
  }
  return best;
}

// The closest state of passes that do not converge on the points is
// continued by the rounds of a checked match only within this many
// tolerances of its targets.
constexpr double kRoundsReach = 2.0;

}  // namespace

double worstDeviation(std::span<const double> acc, double dt, std::span<const MatchPoint> points) {
  return matching::findPeaks(acc, dt, points).worst;
}

namespace {

// Passes from the seed, each only where the ones before do not converge:
// first those that keep the energy low, then those that close the misfit
// alone; each second one holds the neighbours of points that stay far
// below. Each kind runs with the lengthened wavelets, which converge most
// records, then with Hancock et al.'s shorter ones, which converge some of
// the others.
constexpr Taper kLong = Taper::lengthened, kShort = Taper::hancock;
constexpr PassKind kPasses[] = {{true, false, kLong},   {true, true, kLong},   {true, false, kShort},
                                {true, true, kShort},   {false, false, kLong}, {false, true, kLong},
                                {false, false, kShort}, {false, true, kShort}};
// The rounds of a checked match continue from a record that is close
// already: only the passes that keep the energy low, with the long wavelets,
// so that closing the band's last dips does not cost the record its
// character.
constexpr std::span<const PassKind> kContinuedPasses(kPasses, 2);

// Where a pass starts: from the seed or, for a pass that closes the misfit
// alone, from the closest record that the passes keeping the energy low
// reached before it in this search. The energy those kept out stays out,
// and the pass adds only what closing the rest needs (a continuation from
// the regularised solution to the plain one), not a whole record's worth
// from the seed.
struct PassStart {
  const State& seed;
  const MatchResult* closestKept = nullptr;  // best result of the passes that keep the energy low

  State of(const Match& m, PassKind kind) const {
    if (kind.keepEnergy || closestKept == nullptr) return seed;
    return {closestKept->acc, matching::findPeaks(closestKept->acc, m.dt, m.points)};
  }
};

// The first of the passes that converges, or the best of all, and the pass
// (an index into `passes`) it came from: the converged one, or the last run.
PassMatch matchWithPasses(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                          const MatchSettings& settings, std::span<const PassKind> passes) {
  requireMatchable(seed, dt, points, settings);
  const DriftRemoval drift(seed.size(), dt);
  std::vector<double> acc = drift.apply(seed);
  Peaks peaks = matching::findPeaks(acc, dt, points);
  for (const OscillatorPeak& p : peaks.at)
    if (!(p.sd > 0.0)) throw std::invalid_argument("the record has no response to match");
  const Match m{dt, points, settings, drift};
  const State start{std::move(acc), std::move(peaks)};
  PassMatch best;
  MatchResult closestKept;
  PassStart from{start};
  int spent = 0;
  FirstSteps firstSteps;
  for (size_t k = 0; k < passes.size(); ++k) {
    MatchResult r = matchPass(m, from.of(m, passes[k]), passes[k], firstSteps);
    if (passes[k].keepEnergy && (from.closestKept == nullptr || r.worst < closestKept.worst))
      closestKept = r, from.closestKept = &closestKept;
    r.iterations += spent;
    spent += settings.maxIterations;
    best.pass = k;
    if (spent == settings.maxIterations || r.worst < best.result.worst) best.result = std::move(r);
    if (best.result.converged) break;
  }
  return best;
}

}  // namespace

static_assert(std::size(kPasses) == kMatchPasses);

MatchResult matchSpectrum(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                          const MatchSettings& settings) {
  return matchWithPasses(seed, dt, points, settings, kPasses).result;
}

PassMatch matchSpectrumFromPass(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                const MatchSettings& settings, size_t first) {
  if (first >= kMatchPasses) throw std::invalid_argument("no such pass");
  PassMatch m = matchWithPasses(seed, dt, points, settings, std::span(kPasses).subspan(first));
  m.pass += first;
  return m;
}

MatchSettings continuedSettings(const MatchSettings& settings) {
  MatchSettings continued = settings;
  continued.relaxation *= 0.5;
  continued.maxIterations = std::min(settings.maxIterations, 10);
  return continued;
}

MatchResult matchCheckedFromSeed(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                 const MatchSettings& settings, const CheckRounds& rounds, double stall) {
  MatchResult best;
  bool checked = false;
  int spent = 0;
  for (size_t first = 0; first < kMatchPasses;) {
    PassMatch onPoints = matchSpectrumFromPass(seed, dt, points, settings, first);
    onPoints.result.iterations += spent;
    if (!onPoints.result.converged) {
      if (!checked) best = std::move(onPoints.result);
      break;
    }
    CheckedRounds r = rounds(onPoints.result);
    const bool stalled = checked && r.best.worst > stall * best.worst;
    if (!checked || r.best.worst < best.worst) best = std::move(r.best);
    if (best.converged || stalled) break;
    checked = true;
    spent = r.spent;
    first = onPoints.pass + 1;
  }
  return best;
}

namespace {

// matchSpectrumChecked at the PGA hold of `settings`.
MatchResult matchCheckedAtHold(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                               const MatchBand& band, const MatchSettings& settings) {
  const MatchSettings continued = continuedSettings(settings);
  // Each round measures the record as written over the band, keeps it if
  // its worst misfit over the points and the band is the smallest yet, and
  // lets the extrema outside the tolerance join the points for the next.
  bool ranRounds = false;
  const auto rounds = [&](const MatchResult& onPoints) {
    ranRounds = true;
    matching::SolvedPoints solved(points);
    MatchResult current = onPoints, best;
    for (int round = 0;; ++round) {
      const std::vector<double> written = asWritten(current.acc, band.quantum);
      const BandExtremes extremes = bandExtremes(written, dt, band);
      const double worst = std::max(worstDeviation(written, dt, solved.points()), extremes.worst);
      if (round == 0 || worst < best.worst) best = current, best.worst = worst;
      if (best.worst <= settings.tolerance || round == kBandRounds) break;
      const size_t joined = solved.join(pointsOutside(extremes, band, settings.tolerance));
      const int spent = current.iterations;
      MatchResult next =
          matchWithPasses(current.acc, dt, solved.points(), continued, kContinuedPasses).result;
      // No step gained and no point joined: every further round would repeat this one.
      if (next.iterations == 0 && joined == 0) break;
      current = std::move(next);
      current.iterations += spent;
    }
    best.converged = best.worst <= settings.tolerance;
    return CheckedRounds{std::move(best), current.iterations};
  };
  MatchResult result = matchCheckedFromSeed(seed, dt, points, settings, rounds);
  // No pass converged on the points. The rounds' half steps from the closest
  // state, on the points and the band's extrema outside the tolerance, still
  // close many such records, where a full step overshoots (peaks move
  // between the linearisation and the state it leads to); the closer of the
  // two is kept. A state further off would join extrema over much of the
  // band as points, at a cost of minutes, for little.
  if (ranRounds || result.worst > kRoundsReach * settings.tolerance) return result;
  CheckedRounds closer = rounds(result);
  return closer.best.worst < result.worst ? std::move(closer.best) : result;
}

}  // namespace

namespace {

// One search of matchSpectrumChecked: its settings and how they hold the PGA.
struct HoldStage {
  MatchSettings settings;
  PgaHold hold;
};

// The holds matchSpectrumChecked tries, in order, each first as asked and
// then with several competing peaks lowered at once.
//
// A target whose short periods lie near or above the held PGA, as a
// 10 %-damped spectrum does over its plateau (there PSA is close to the
// PGA), asks for a PGA the hold refuses: the ground peaks' rows and the
// points' pull against each other and the steps stall. A looser hold, and
// then none, leave the PGA free.
//
// A heavily damped oscillator off its resonance follows a long, nearly
// harmonic motion quasi-statically (a narrow site peak asks for one), so its
// response has several peaks within a few per cent of the largest: lowering
// one or two lets the next take its place, and the search stalls between
// that flank of the target and the peak's. Lowering several at once closes
// it.
//
// Each search runs only where those before it fail and is kept only where
// it converges with its PGA within the hold it ran with (the ground peaks'
// rows pull towards it, they do not bind), so a record that converges
// earlier keeps its result, a search that holds the PGA closer is not
// pre-empted by one that gave it up, and a record that fails keeps the
// held PGA's character.
std::vector<HoldStage> holdStages(const MatchSettings& settings) {
  std::vector<HoldStage> holds{{settings, PgaHold::asAsked}};
  if (settings.peakGroundAcceleration > 0.0) {
    MatchSettings loose = settings, free = settings;
    loose.pgaMargin = std::max(settings.pgaMargin, kPgaLooseMargin);
    free.peakGroundAcceleration = 0.0;
    if (loose.pgaMargin != settings.pgaMargin) holds.push_back({loose, PgaHold::loosened});
    holds.push_back({free, PgaHold::released});
  }
  std::vector<HoldStage> stages;
  for (const HoldStage& h : holds) {
    stages.push_back(h);
    HoldStage many = h;
    many.settings.competingPeaks = std::max(h.settings.competingPeaks, kManyCompetingPeaks);
    if (many.settings.competingPeaks != h.settings.competingPeaks) stages.push_back(many);
  }
  return stages;
}

// Whether the record's PGA lies within the hold of `s` (any, where it holds none).
bool withinHold(std::span<const double> acc, const MatchSettings& s) {
  if (!(s.peakGroundAcceleration > 0.0)) return true;
  double peak = 0.0;
  for (double a : acc) peak = std::max(peak, std::fabs(a));
  return std::fabs(peak / s.peakGroundAcceleration - 1.0) <= s.pgaMargin;
}

}  // namespace

MatchResult matchSpectrumChecked(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                 const MatchBand& band, const MatchSettings& settings) {
  const std::vector<HoldStage> stages = holdStages(settings);
  MatchResult held = matchCheckedAtHold(seed, dt, points, band, settings);
  if (held.converged) return held;
  // The first later search that converges beyond its hold: kept only where
  // none converges within its own.
  MatchResult unheld;
  int spent = held.iterations;
  for (size_t k = 1; k < stages.size(); ++k) {
    MatchResult next = matchCheckedAtHold(seed, dt, points, band, stages[k].settings);
    next.iterations += spent;
    next.pgaHold = stages[k].hold;
    spent = next.iterations;
    if (!next.converged) continue;
    if (withinHold(next.acc, stages[k].settings)) return next;
    if (!unheld.converged) unheld = std::move(next), unheld.pgaHold = PgaHold::released;
  }
  return unheld.converged ? unheld : held;
}

void requireMatchable(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                      const MatchSettings& s) {
  if (seed.size() < DriftRemoval::kMinSamples)
    throw std::invalid_argument("a record needs at least 5 samples");
  if (!(dt > 0.0)) throw std::invalid_argument("time step must be positive");
  if (!(s.tolerance > 0.0)) throw std::invalid_argument("tolerance must be positive");
  if (!(s.relaxation > 0.0 && s.relaxation <= 1.0))
    throw std::invalid_argument("relaxation must lie in (0, 1]");
  if (!(s.pgaMargin >= 0.0 && s.pgaMargin < 1.0))
    throw std::invalid_argument("PGA margin must lie in [0, 1)");
  for (const MatchPoint& p : points)
    if (!(p.period > 0.0) || !(p.damping > 0.0 && p.damping < 1.0) || !(p.target > 0.0))
      throw std::invalid_argument("match points need positive periods and targets, damping in (0, 1)");
}

}  // namespace analysis
