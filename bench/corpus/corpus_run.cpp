#include "corpus_run.h"

#include <time.h>

#include <numbers>

#include "analysis/baseline.h"
#include "analysis/seed_scaling.h"
#include "analysis/spectral_matching.h"
#include "analysis/spectrum.h"
#include "corpus_index.h"
#include "corpus_writer.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"
#include "gmtool/refine_job.h"
#include "recordfiles/recorded_motion.h"

namespace corpus {
namespace {

namespace fs = std::filesystem;

// Target PSA in cm/s2 at the periods.
std::vector<double> targetAt(const deckinspection::LoadedDeck& deck, std::span<const double> periods) {
  std::vector<double> psa = deckinspection::targetPsa(deck, periods);
  for (double& v : psa) v *= deckinspection::kDeckGravity;
  return psa;
}

// The seed's factor to the target over the band, by log least squares on the solved grid.
double seedScale(std::span<const double> seed, double dt, const deckinspection::LoadedDeck& deck,
                 std::span<const double> periods, double damping) {
  std::vector<double> computed;
  for (const analysis::SpectrumPoint& s : analysis::responseSpectrum(seed, dt, periods, damping))
    computed.push_back(s.psa);
  return analysis::logLeastSquaresScale(computed, targetAt(deck, periods));
}

bool withinTolerance(const analysis::RatioExtrema& e) {
  return e.lowest.ratio >= 1.0 - kTolerance && e.highest.ratio <= 1.0 + kTolerance;
}

}  // namespace

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::vector<analysis::MatchPoint> matchPoints(const deckinspection::LoadedDeck& deck,
                                              std::span<const double> periods, double damping) {
  const std::vector<double> psa = targetAt(deck, periods);
  std::vector<analysis::MatchPoint> points;
  for (size_t i = 0; i < periods.size(); ++i) {
    const double w = 2.0 * std::numbers::pi / periods[i];
    points.push_back({periods[i], damping, psa[i] / (w * w)});
  }
  return points;
}

std::vector<double> readSeed(const fs::path& folder, const char* file, double dt) {
  return recordfiles::readRecordedMotion(folder / file, {recordfiles::findAccelerationUnit("cm/s2"), dt})
      .samples;
}

Outcome runProblem(const fs::path& corpusDir, const CorpusProblem& c) {
  const fs::path folder = corpusDir / problemFolder(c.id);
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(folder / "DATA");
  std::vector<double> seed = readSeed(folder, kSeedFile, c.dt);

  const std::vector<double> periods = analysis::logSpacedPeriods(c.bandLo, c.bandHi, kPerDecade);
  const std::vector<analysis::MatchPoint> points = matchPoints(deck, periods, c.damping);
  // The band refine searches between the solved periods.
  const analysis::MatchBand band = gmtool::refineBand(deck, c.bandLo, c.bandHi, kPerDecade, {c.damping});

  Outcome o;
  o.problem = c;
  o.samples = seed.size();
  o.scale = seedScale(seed, c.dt, deck, periods, c.damping);
  for (double& a : seed) a *= o.scale;
  o.seed = analysis::measureRecord(seed, c.dt, deckinspection::kDeckGravity);
  o.seedAtRest =
      analysis::measureRecord(analysis::removeDrift(seed, c.dt), c.dt, deckinspection::kDeckGravity);

  const analysis::MatchSettings settings{kTolerance, kMaxIterations, 1.0, o.seed.pga};
  const double start = threadSeconds();
  const analysis::MatchResult r = analysis::matchSpectrumChecked(seed, c.dt, points, band, settings);
  o.seconds = threadSeconds() - start;
  o.calledConverged = r.converged;
  o.iterations = r.iterations;

  const auto target = [&](double t) { return targetAt(deck, std::span(&t, 1)).front(); };
  const analysis::RatioExtrema e =
      analysis::spectrumRatioExtrema(r.acc, c.dt, c.damping, target, c.bandLo, c.bandHi, kMeasureDecade);
  o.lowest = e.lowest;
  o.highest = e.highest;
  o.within = withinTolerance(e);
  const double fineDt = c.dt / kFineFactor;
  const analysis::RatioExtrema fine =
      analysis::spectrumRatioExtrema(resampled(r.acc, c.dt, fineDt, (r.acc.size() - 1) * kFineFactor + 1),
                                     fineDt, c.damping, target, c.bandLo, c.bandHi, kMeasureDecade);
  o.fineLowest = fine.lowest;
  o.fineHighest = fine.highest;
  o.fineWithin = withinTolerance(fine);
  o.firstSample = r.acc.front();
  o.lastSample = r.acc.back();
  o.refined = analysis::measureRecord(r.acc, c.dt, deckinspection::kDeckGravity);
  o.acc = r.acc;
  return o;
}

}  // namespace corpus
