#include "corpus_pair_run.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "analysis/match_band.h"
#include "analysis/pair_matching.h"
#include "analysis/seed_scaling.h"
#include "analysis/spectrum.h"
#include "corpus_index.h"
#include "corpus_run.h"
#include "deckinspection/deck_load.h"
#include "deckinspection/deck_target.h"
#include "gmtool/refine_job.h"

namespace corpus {
namespace {

namespace fs = std::filesystem;
using Records = std::array<std::vector<double>, 2>;

// Within this of the scan's lowest (or highest) ratio a scan extremum is
// narrowed: a narrowed extremum lies far closer than that to its scan value.
constexpr double kNarrowWithin = 0.01;

// The pair rotated by every angle 0-179 deg, H1 towards H2.
std::vector<std::vector<double>> rotations(const Records& r) {
  std::vector<std::vector<double>> out;
  for (size_t deg = 0; deg < analysis::kRotationAngles; ++deg) {
    const double rad = static_cast<double>(deg) * std::numbers::pi / 180.0;
    std::vector<double> x(r[0].size());
    for (size_t i = 0; i < x.size(); ++i) x[i] = r[0][i] * std::cos(rad) + r[1][i] * std::sin(rad);
    out.push_back(std::move(x));
  }
  return out;
}

// The scan's periods: kRotatedDecade a decade and the matcher's extrema.
std::vector<double> scanPeriods(const analysis::MatchBand& band, const Records& r, double dt) {
  std::set<double> periods;
  for (double t : analysis::logSpacedPeriods(band.first, band.last, kRotatedDecade)) periods.insert(t);
  const analysis::BandExtremes e =
      analysis::pairBandExtremes({r[0], dt}, {r[1], dt}, band, analysis::PairMeasure::rotd100);
  for (const analysis::BandExtremum& x : e.extrema) periods.insert(x.period);
  return {periods.begin(), periods.end()};
}

// RotD100 / target of the explicitly rotated pair, narrowed about the
// scan's extremes (ratio_extrema.h on the bracket of each).
std::pair<analysis::RatioPoint, analysis::RatioPoint> rotatedExtremes(const Records& r, double dt,
                                                                      const analysis::MatchBand& band) {
  const double damping = band.dampings.front();
  const std::vector<std::vector<double>> rotated = rotations(r);
  const analysis::RatioAt ratioAt = [&](std::span<const double> periods) {
    std::vector<double> rotd100(periods.size(), 0.0);
    for (const std::vector<double>& x : rotated) {
      const std::vector<analysis::SpectrumPoint> s = analysis::responseSpectrum(x, dt, periods, damping);
      for (size_t j = 0; j < periods.size(); ++j) rotd100[j] = std::max(rotd100[j], s[j].sd);
    }
    for (size_t j = 0; j < periods.size(); ++j) rotd100[j] /= band.target(periods[j], damping);
    return rotd100;
  };
  const std::vector<double> scan = scanPeriods(band, r, dt);
  const std::vector<double> ratio = ratioAt(scan);
  const auto [lo, hi] = std::minmax_element(ratio.begin(), ratio.end());
  analysis::RatioPoint lowest{scan[static_cast<size_t>(lo - ratio.begin())], *lo};
  analysis::RatioPoint highest{scan[static_cast<size_t>(hi - ratio.begin())], *hi};
  const double lowScan = *lo, highScan = *hi;
  for (size_t i = 0; i < scan.size(); ++i) {
    const bool dip =
        (i == 0 || ratio[i] <= ratio[i - 1]) && (i + 1 == scan.size() || ratio[i] <= ratio[i + 1]);
    const bool crest =
        (i == 0 || ratio[i] >= ratio[i - 1]) && (i + 1 == scan.size() || ratio[i] >= ratio[i + 1]);
    if (!(dip && ratio[i] <= lowScan + kNarrowWithin) && !(crest && ratio[i] >= highScan - kNarrowWithin))
      continue;
    const std::vector<double> bracket(scan.begin() + static_cast<long>(i == 0 ? 0 : i - 1),
                                      scan.begin() + static_cast<long>(std::min(i + 2, scan.size())));
    const analysis::RatioExtrema e = analysis::findRatioExtrema(ratioAt, bracket);
    if (e.lowest.ratio < lowest.ratio) lowest = e.lowest;
    if (e.highest.ratio > highest.ratio) highest = e.highest;
  }
  return {lowest, highest};
}

// The largest |(S1 / S2 after) / (S1 / S2 before) - 1| on kRotatedDecade periods a decade.
double componentRatioChange(const Records& before, const Records& after, double dt,
                            const analysis::MatchBand& band) {
  const double damping = band.dampings.front();
  const std::vector<double> periods = analysis::logSpacedPeriods(band.first, band.last, kRotatedDecade);
  std::array<std::vector<analysis::SpectrumPoint>, 4> s;
  for (size_t c = 0; c < 2; ++c) {
    s[c] = analysis::responseSpectrum(before[c], dt, periods, damping);
    s[2 + c] = analysis::responseSpectrum(after[c], dt, periods, damping);
  }
  double worst = 0.0;
  for (size_t j = 0; j < periods.size(); ++j)
    worst = std::max(worst, std::fabs((s[2][j].sd / s[3][j].sd) / (s[0][j].sd / s[1][j].sd) - 1.0));
  return worst;
}

double peakOf(const std::vector<double>& acc) {
  double p = 0.0;
  for (double a : acc) p = std::max(p, std::fabs(a));
  return p;
}

}  // namespace

PairOutcome runPair(const fs::path& corpusDir, const CorpusProblem& c) {
  const fs::path folder = corpusDir / problemFolder(c.id);
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(folder / "DATA");
  Records seeds{readSeed(folder, kSeedFile, c.dt), readSeed(folder, kSecondSeedFile, c.dt)};
  const std::vector<double> periods = analysis::logSpacedPeriods(c.bandLo, c.bandHi, kPerDecade);
  const std::vector<analysis::MatchPoint> points = matchPoints(deck, periods, c.damping);
  const analysis::MatchBand band = gmtool::refineBand(deck, c.bandLo, c.bandHi, kPerDecade, {c.damping});

  PairOutcome o;
  o.problem = c;
  o.samples = seeds[0].size();
  // Both components by one factor, as refine scales a recorded pair.
  std::vector<double> targets;
  for (const analysis::MatchPoint& p : points) targets.push_back(p.target);
  o.scale = analysis::logLeastSquaresScale(
      analysis::pairMeasureAt({seeds[0], c.dt}, {seeds[1], c.dt}, points, analysis::PairMeasure::rotd100),
      targets);
  for (std::vector<double>& s : seeds)
    for (double& a : s) a *= o.scale;
  const std::array<analysis::MatchSettings, 2> settings{
      analysis::MatchSettings{kTolerance, kMaxIterations, 1.0, peakOf(seeds[0])},
      analysis::MatchSettings{kTolerance, kMaxIterations, 1.0, peakOf(seeds[1])}};

  for (size_t k = 0; k < 2; ++k) {
    const double start = threadSeconds();
    analysis::matchSpectrumChecked(seeds[k], c.dt, points, band, settings[k]);
    o.singleSeconds[k] = threadSeconds() - start;
  }
  const double start = threadSeconds();
  const analysis::PairMatchResult r =
      analysis::matchPair(seeds[0], seeds[1], c.dt, points, band,
                          {settings[0], settings[1], analysis::PairMethod::direct, kCorrelationLimit},
                          analysis::PairMeasure::rotd100);
  o.pairSeconds = threadSeconds() - start;
  o.calledConverged = r.converged;
  o.worst = r.worst;

  const Records written{analysis::asWritten(r.h1.acc, band.quantum),
                        analysis::asWritten(r.h2.acc, band.quantum)};
  std::tie(o.lowest, o.highest) = rotatedExtremes(written, c.dt, band);
  o.within = o.lowest.ratio >= 1.0 - kTolerance && o.highest.ratio <= 1.0 + kTolerance;
  o.ratioChange = componentRatioChange(seeds, written, c.dt, band);
  o.before = analysis::componentCorrelation({seeds[0], c.dt}, {seeds[1], c.dt}, deckinspection::kDeckGravity);
  o.after =
      analysis::componentCorrelation({written[0], c.dt}, {written[1], c.dt}, deckinspection::kDeckGravity);
  for (size_t k = 0; k < 2; ++k) {
    o.pgaChange[k] = peakOf(written[k]) / peakOf(seeds[k]) - 1.0;
    o.refined[k] = analysis::measureRecord(written[k], c.dt, deckinspection::kDeckGravity);
    o.firstSample[k] = written[k].front();
    o.lastSample[k] = written[k].back();
  }
  return o;
}

}  // namespace corpus
