#include "analysis/pulse_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/match_constraints.h"
#include "analysis/measures.h"
#include "analysis/pulse_indicator.h"

namespace analysis {

PulseWindow pulseWindow(double period, double factor) {
  if (!(period > 0.0)) throw std::invalid_argument("the pulse period must be positive");
  if (!(factor > 1.0)) throw std::invalid_argument("the pulse window's factor must exceed 1");
  return {period / factor, period * factor};
}

bool insideWindow(const PulseWindow& w, double period) { return period > w.lo && period < w.hi; }

std::vector<MatchPoint> pointsOutsideWindow(std::span<const MatchPoint> points, const PulseWindow& w) {
  std::vector<MatchPoint> kept;
  for (const MatchPoint& p : points)
    if (!insideWindow(w, p.period)) kept.push_back(p);
  return kept;
}

std::vector<MatchBand> bandsOutsideWindow(const MatchBand& band, const PulseWindow& w) {
  std::vector<MatchBand> parts;
  if (band.first <= w.lo) {
    parts.push_back(band);
    parts.back().last = std::min(band.last, w.lo);
  }
  if (band.last >= w.hi) {
    parts.push_back(band);
    parts.back().first = std::max(band.first, w.hi);
  }
  return parts;
}

BandExtremes bandsExtremes(std::span<const double> acc, double dt, std::span<const MatchBand> bands) {
  if (bands.empty()) throw std::invalid_argument("no band to search");
  BandExtremes all = bandExtremes(acc, dt, bands.front());
  for (const MatchBand& band : bands.subspan(1)) {
    const BandExtremes e = bandExtremes(acc, dt, band);
    if (e.lowest.ratio < all.lowest.ratio) all.lowest = e.lowest;
    if (e.highest.ratio > all.highest.ratio) all.highest = e.highest;
    all.extrema.insert(all.extrema.end(), e.extrema.begin(), e.extrema.end());
    all.worst = std::max(all.worst, e.worst);
  }
  return all;
}

namespace {

// Held rounds end at once when the first held state misses the target by
// more than this many times the tolerance: the target then asks for a
// change along the pulse, which rounds held again cannot make, and each
// round would join extrema over much of the band as points (minutes of
// solving). On the sweep of bench/pulse_sweep.cpp the first held states
// miss it by 1.1 to 2.7 times; on examples/pulse-like with a pulse of
// 100 cm/s by 4.3 to 5.4 times at the window of 2 and 12 to 17 times at 1.5.
constexpr double kHeldReach = 8.0;

// Held, the starts from the seed end once one ends farther than this many
// times the nearest before it: where a later start converges, those before
// it ended within 1.33 times the nearest (bench/pulse_sweep.cpp, window 2,
// examples/refine's backgrounds; the sweep's 180 records end as without
// the test); where the hold keeps the match out they drift away (examples/pulse-like's
// motion 2 at 60 cm/s: 0.057, 0.067, then 0.107, and 0.10 to 0.17 from the
// five after, 15 s of the 16 its three motions took).
constexpr double kStartStall = 1.5;

// matchSpectrumInBands's rounds, every state held when a hold is given, from
// each pass that converges on the points in turn (matchCheckedFromSeed).
MatchResult matchInRounds(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                          std::span<const MatchBand> bands, const MatchSettings& settings,
                          const PulseHold* hold) {
  const auto held = [&](MatchResult r, std::span<const MatchPoint> on) {
    if (!hold) return r;
    r.acc = hold->apply(r.acc);
    r.worst = worstDeviation(asWritten(r.acc, bands.front().quantum), dt, on);
    r.converged = r.worst <= settings.tolerance;
    return r;
  };
  const MatchSettings continued = continuedSettings(settings);
  bool ranRounds = false;
  const auto rounds = [&](const MatchResult& onPoints) {
    ranRounds = true;
    matching::SolvedPoints solved(points);
    MatchResult current = held(onPoints, solved.points()), best;
    for (int round = 0;; ++round) {
      const std::vector<double> written = asWritten(current.acc, bands.front().quantum);
      // Each band's extrema become points of that band alone (pointsOutside
      // keeps its neighbours within it).
      std::vector<BandExtremes> extremes;
      double worst = worstDeviation(written, dt, solved.points());
      for (const MatchBand& band : bands) {
        extremes.push_back(bandExtremes(written, dt, band));
        worst = std::max(worst, extremes.back().worst);
      }
      if (round == 0 || worst < best.worst) best = current, best.worst = worst;
      if (best.worst <= settings.tolerance || round == kCheckRounds ||
          (hold && round == 0 && worst > kHeldReach * settings.tolerance))
        break;
      for (size_t b = 0; b < bands.size(); ++b)
        solved.join(pointsOutside(extremes[b], bands[b], settings.tolerance));
      const int spent = current.iterations;
      current = held(matchSpectrum(current.acc, dt, solved.points(), continued), solved.points());
      current.iterations += spent;
    }
    best.converged = best.worst <= settings.tolerance;
    return CheckedRounds{std::move(best), current.iterations};
  };
  MatchResult result = hold ? matchCheckedFromSeed(seed, dt, points, settings, rounds, kStartStall)
                            : matchCheckedFromSeed(seed, dt, points, settings, rounds);
  if (ranRounds) return result;
  // No pass converged on the points: the result is the plain match's, held
  // as every state is. Held, it may meet the points; it converges only if
  // it meets the bands too (they were never searched).
  result = held(std::move(result), points);
  if (result.converged) {
    const std::vector<double> written = asWritten(result.acc, bands.front().quantum);
    result.worst = std::max(result.worst, bandsExtremes(written, dt, bands).worst);
    result.converged = result.worst <= settings.tolerance;
  }
  return result;
}

// Refinement keeps the pulse within these shares of its PGV and period, as
// the classification extracts them from the seed and from the result.
constexpr double kKeptPgv = 0.10, kKeptPeriod = 0.05;
// A held match whose pulse moved from the seed's by more than half those
// has had another wavelet raised past the seed's (pulse_hold.h): it runs
// again with that wavelet held too, at most kReholds times.
constexpr double kMovedPgv = 0.5 * kKeptPgv, kMovedPeriod = 0.5 * kKeptPeriod;
constexpr double kKeptMoved = kKeptPgv / kMovedPgv;  // kept at this, in pulseMoved's shares
constexpr int kReholds = 2;

// A match and how far its pulse moved (pulseMoved), infinite where the
// classification finds none in it.
struct KeptMatch {
  MatchResult match;
  double moved = 0.0;
  bool kept() const { return moved <= kKeptMoved; }
};

// How far the pulse extracted from c moved from the hold's seed, in shares
// of kMovedPgv and kMovedPeriod: within them at 1 or less.
double pulseMoved(const PulseHold& hold, const PulseClassification& c) {
  return std::max(std::fabs(c.pulsePgv / hold.pulsePgv() - 1.0) / kMovedPgv,
                  std::fabs(c.period / hold.wavelet().period - 1.0) / kMovedPeriod);
}

// matchInRounds held by `hold` and, while the pulse moves, by it and each
// wavelet the classification extracted instead (a second-order correction
// of the first-order hold), at most kReholds times: constraint generation,
// as in Kelley's cutting-plane method (1960, J. SIAM 8(4)), a constraint
// added where the solution violates it and the problem solved again. Kept: the converged
// result whose pulse moved least, else the one whose pulse moved least (a
// hold that costs convergence is not taken, where nothing converges the
// pulse decides). Its iterations count every run.
KeptMatch matchKeepingPulse(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                            std::span<const MatchBand> bands, const MatchSettings& settings,
                            const PulseHold& hold) {
  PulseHold held = hold;
  MatchResult best;
  double leastMoved = std::numeric_limits<double>::infinity();
  int spent = 0;
  for (int k = 0;; ++k) {
    MatchResult r = matchInRounds(seed, dt, points, bands, settings, &held);
    spent += r.iterations;
    const PulseClassification c = hold.measure(r.acc);
    const double moved = c.pulsePgv > 0.0 ? pulseMoved(hold, c) : std::numeric_limits<double>::infinity();
    const bool better = r.converged != best.converged ? r.converged : moved < leastMoved;
    if (k == 0 || better) best = std::move(r), leastMoved = moved;
    // Where this run kept the pulse, holding its wavelet too adds nothing.
    if (moved <= 1.0 || k == kReholds || !(c.pulsePgv > 0.0)) break;
    held = held.alsoHolding(c.wavelet);
  }
  best.iterations = spent;
  return {std::move(best), leastMoved};
}

// Held reports whether the result keeps the seed's pulse, whatever hold ran.
HeldMatch reported(KeptMatch m, bool alongPeriodOnly, int iterations) {
  m.match.iterations = iterations;
  return {std::move(m.match), m.kept(), m.kept() && alongPeriodOnly};
}

}  // namespace

MatchResult matchSpectrumInBands(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                                 std::span<const MatchBand> bands, const MatchSettings& settings) {
  if (bands.empty()) throw std::invalid_argument("no band to search");
  return matchInRounds(seed, dt, points, bands, settings, nullptr);
}

HeldMatch matchHoldingPulse(std::span<const double> seed, double dt, std::span<const MatchPoint> points,
                            std::span<const MatchBand> bands, const MatchSettings& settings,
                            const PulseHold& hold) {
  if (bands.empty()) throw std::invalid_argument("no band to search");
  if (!hold.holds()) return {matchInRounds(seed, dt, points, bands, settings, nullptr), false};
  KeptMatch held = matchKeepingPulse(seed, dt, points, bands, settings, hold);
  int spent = held.match.iterations;
  if (held.match.converged && held.kept()) return reported(std::move(held), false, spent);
  // The weaker hold before none: the pulse's period still held to first order.
  const PulseHold alongPeriod = hold.alongPeriodOnly();
  KeptMatch weaker = matchKeepingPulse(seed, dt, points, bands, settings, alongPeriod);
  spent += weaker.match.iterations;
  // Converged with the pulse kept first, then converged with it moved.
  if (weaker.match.converged && weaker.kept()) return reported(std::move(weaker), true, spent);
  // Held from a given pulse, the classification's fit of it in its place.
  if (const std::optional<PulseHold> extracted = hold.extractedInstead()) {
    for (const bool alongPeriodOnly : {false, true}) {
      KeptMatch other = matchKeepingPulse(seed, dt, points, bands, settings,
                                          alongPeriodOnly ? extracted->alongPeriodOnly() : *extracted);
      spent += other.match.iterations;
      if (other.match.converged && other.kept()) return reported(std::move(other), alongPeriodOnly, spent);
    }
  }
  if (held.match.converged) return reported(std::move(held), false, spent);
  if (weaker.match.converged) return reported(std::move(weaker), true, spent);
  MatchResult plain = matchInRounds(seed, dt, points, bands, settings, nullptr);
  spent += plain.iterations;
  if (!plain.converged) {
    // The stronger hold's result unless it missed the target by far (its
    // rounds ended at once): the weaker's then, when nearer.
    const bool far = held.match.worst > kHeldReach * settings.tolerance;
    if (far && weaker.match.worst < held.match.worst) return reported(std::move(weaker), true, spent);
    return reported(std::move(held), false, spent);
  }
  plain.iterations = spent;
  // Released: the pulse changes as matching outside the window changes it.
  return {std::move(plain), false};
}

}  // namespace analysis
