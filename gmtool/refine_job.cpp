#include "gmtool/refine_job.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/spectrum.h"
#include "deckinspection/deck_target.h"
#include "gmtool/command.h"
#include "gmtool/number_text.h"
#include "gmtool/pulse_file.h"
#include "gmtool/range_option.h"
#include "gmtool/record_inputs.h"
#include "problem/design_spectra.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

// The shortest period a record resolves: four samples per cycle (half the
// Nyquist period), below which the sampled wavelet is no longer a cosine.
constexpr double kSamplesPerShortestPeriod = 4.0;

// The band search scans this many times as densely as the solved grid, and
// at least kLeastScanPerDecade periods per decade, before it narrows every
// extremum: the dips where two peaks trade places are a fraction of a
// percent of the period wide.
constexpr int kScanDensity = 10;
constexpr int kLeastScanPerDecade = 1000;
// The last digit of the ACCRES layout (F15.4, cm/s2): records are measured
// as they are written.
constexpr double kLayoutQuantum = 1e-4;

std::string figure(double v) { return significant(v, kRefineDigits); }

bool isRefinementFile(std::string_view name) {
  return name == kRecordsFile || name == kRefineTable || name == kDeckFile || name == kPulseParametersFile ||
         name == kPulseSamplesFile;
}

Range chooseBand(const RefineOptions& o, const groundsim::MotionProblem& p) {
  if (!o.band) return {p.tper(1), p.tper(p.nper)};
  const Range b = parseRange(*o.band, "--band");
  if (!(b.lo > 0.0 && b.hi > b.lo)) throw CommandError("--band: need 0 < LO < HI, got " + *o.band);
  return b;
}

}  // namespace

void checkRefineOptions(const RefineOptions& o) {
  if (!(o.tolerancePercent > 0.0) || !std::isfinite(o.tolerancePercent))
    throw CommandError("--tolerance must be a positive percentage, got " + figure(o.tolerancePercent));
  if (o.perDecade < 1) throw CommandError("--per-decade must be at least 1");
  if (o.maxIterations < 1) throw CommandError("--max-iterations must be at least 1");
  if (o.jobs < 1) throw CommandError("--jobs must be at least 1");
  checkDampings(o.damping);
  if (!(o.pulseWindow > 1.0) || !std::isfinite(o.pulseWindow))
    throw CommandError("--pulse-window must be a number above 1, got " + figure(o.pulseWindow));
}

namespace {

// The band must be one the record resolves and the target covers.
void checkBand(Range band, const groundsim::MotionProblem& p) {
  const double shortest = kSamplesPerShortestPeriod * p.dt;
  if (band.lo < shortest)
    throw CommandError("period " + figure(band.lo) + " s is shorter than 4 dt = " + figure(shortest) +
                       " s, which the record cannot resolve; use --band from " + figure(shortest) + " s");
  const double first = p.xresp(1), last = p.xresp(p.nresp);
  if (band.lo < first || band.hi > last)
    throw CommandError("the band " + figure(band.lo) + "-" + figure(band.hi) +
                       " s is not covered by the target, which runs from " + figure(first) + " to " +
                       figure(last) + " s");
}

// The target's peak displacement at a period and damping: the deck's
// target holds for its own damping, and for another it is scaled by the
// ratio of the two damping corrections of EN 1998-1, 3.2.2.2(3).
double targetSd(const deckinspection::LoadedDeck& deck, double period, double damping) {
  const groundsim::MotionProblem& p = *deck.problem;
  const double scale =
      problem::ec8DampingCorrection(100.0 * damping) / problem::ec8DampingCorrection(100.0 * p.damp(1));
  const double psa = deckinspection::targetPsa(deck, std::span<const double>(&period, 1)).front();
  const double w = 2.0 * std::numbers::pi / period;
  return scale * psa * deckinspection::kDeckGravity / (w * w);
}

deckinspection::LoadedDeck loadRefinableDeck(const fs::path& data) {
  deckinspection::LoadedDeck deck = deckinspection::loadDeck(data);
  if (deck.motions < 1) throw CommandError(data.string() + ": the deck writes no motions");
  if (!deckinspection::hasTarget(deck))
    throw CommandError(data.string() + ": the deck has no target points (nresp is 0)");
  return deck;
}

std::vector<RefineSeed> deckSeeds(std::vector<recordfiles::Motion> motions,
                                  const groundsim::MotionProblem& p) {
  std::vector<RefineSeed> seeds;
  for (recordfiles::Motion& acc : motions) seeds.push_back({std::move(acc), p.dt, p.pga, 1.0});
  return seeds;
}

void checkSeeds(const std::vector<recordfiles::Motion>& seeds) {
  for (size_t m = 0; m < seeds.size(); ++m) {
    bool allZero = true;
    // readAccres has refused every sample that is not a finite number.
    for (const double a : seeds[m]) allZero = allZero && a == 0.0;
    if (allZero) throw CommandError("motion " + std::to_string(m + 1) + " is all zeros: nothing to match");
  }
}

}  // namespace

double peakAcceleration(const recordfiles::Motion& acc) {
  double peak = 0.0;
  for (double a : acc) peak = std::max(peak, std::fabs(a));
  return peak;
}

TargetSd deckTargetSd(const deckinspection::LoadedDeck& deck) {
  return [deck](double period, double damping) { return targetSd(deck, period, damping); };
}

analysis::MatchBand refineBand(const TargetSd& target, double lo, double hi, int perDecade,
                               const std::vector<double>& dampings, double quantum) {
  return {lo, hi, std::max(kLeastScanPerDecade, kScanDensity * perDecade), dampings, target, quantum};
}

analysis::MatchBand refineBand(const deckinspection::LoadedDeck& deck, double lo, double hi, int perDecade,
                               const std::vector<double>& dampings) {
  return refineBand(deckTargetSd(deck), lo, hi, perDecade, dampings, kLayoutQuantum);
}

RefineGrid refineGrid(const TargetSd& target, double lo, double hi, int perDecade,
                      const std::vector<double>& dampings) {
  RefineGrid grid{analysis::logSpacedPeriods(lo, hi, perDecade), {}};
  for (double d : dampings)
    for (double t : grid.periods) grid.points.push_back({t, d, target(t, d)});
  return grid;
}

RefineJob prepareRefineJob(const RefineOptions& o) {
  checkRefineOptions(o);
  if (o.target || o.units || o.dt) throw CommandError("--target, --units and --dt go with --records");
  deckinspection::LoadedDeck deck = loadRefinableDeck(o.dir / kDeckFile);
  std::vector<recordfiles::Motion> seeds =
      recordfiles::readAccres(o.dir / kRecordsFile, deck.samplesPerMotion, deck.motions);
  const groundsim::MotionProblem& p = *deck.problem;
  const Range band = chooseBand(o, p);
  checkBand(band, p);
  std::vector<double> dampings = o.damping.empty() ? std::vector<double>{p.damp(1)} : o.damping;
  if (!(p.damp(1) > 0.0 && p.damp(1) < 1.0))
    throw CommandError("the deck's damping " + figure(p.damp(1)) + " is not a ratio in (0, 1)");
  const TargetSd target = deckTargetSd(deck);
  RefineGrid grid = refineGrid(target, band.lo, band.hi, o.perDecade, dampings);
  analysis::MatchBand searched = refineBand(target, band.lo, band.hi, o.perDecade, dampings, kLayoutQuantum);
  std::optional<RefinePulse> pulse = findRefinePulse(o.dir, o.keepPulse, o.pulseWindow);
  if (pulse) holdPulse(*pulse, grid.points, searched);
  checkSeeds(seeds);
  std::vector<RefineSeed> matched = deckSeeds(std::move(seeds), p);
  // The pulse's acceleration adds to the background's: a held pulse keeps
  // the record's own peak, which the deck's would clip.
  if (pulse && pulse->kept)
    for (RefineSeed& s : matched) s.pga = peakAcceleration(s.acc);
  OutputFolder out(o.out.value_or(o.dir / "refined"), o.dir, {"a refinement", isRefinementFile});
  return {std::move(matched),      {},
          std::move(grid.periods), std::move(dampings),
          std::move(grid.points),  std::move(searched),
          std::move(out),          std::move(pulse)};
}

}  // namespace gmtool
