// One corpus problem matched as gmtool refine matches, and measured with code
// of its own: the exact spectrum at 1000 periods a decade with the extremum
// search, the record's ends and its character against the scaled seed, as
// read and as brought to rest.
#pragma once

#include <filesystem>
#include <vector>

#include "analysis/measures.h"
#include "analysis/ratio_extrema.h"
#include "analysis/spectral_matching.h"
#include "corpus_problem.h"
#include "deckinspection/deck_load.h"

namespace corpus {

inline constexpr double kTolerance = 0.05;
inline constexpr int kPerDecade = 100;       // the solved grid, refine's default
inline constexpr int kMaxIterations = 30;    // refine's default
inline constexpr int kMeasureDecade = 1000;  // the independent scan
inline constexpr int kFineFactor = 8;        // samples per sample of the fine measure

struct Outcome {
  CorpusProblem problem;
  size_t samples = 0;
  double scale = 1.0;            // the one factor applied to the seed before matching
  bool calledConverged = false;  // the matcher's own verdict
  int iterations = 0;
  analysis::RatioPoint lowest{}, highest{};  // true extremes of PSA / target over the band
  bool within = false;                       // both within the tolerance
  // The same on the record resampled 8 times finer (the same piecewise
  // linear excitation): the spectrum searches peaks at sub-steps of at most
  // T / 20, which reads a peak up to 1 - cos(pi / 20) = 1.2 % low; at 8
  // times the samples the search steps are at most T / 160 apart.
  analysis::RatioPoint fineLowest{}, fineHighest{};
  bool fineWithin = false;
  double firstSample = 0.0, lastSample = 0.0;  // cm/s2
  analysis::RecordMeasures seed{}, refined{};  // cm/s2, gravity 981
  // The scaled seed brought to rest as the matcher first brings it
  // (analysis::removeDrift), before any wavelet: its change from `seed` is
  // the correction's alone, the change from it to `refined` the matching's.
  analysis::RecordMeasures seedAtRest{};
  double seconds = 0.0;     // the matcher's CPU time on its thread
  std::vector<double> acc;  // the refined record, cm/s2
};

// Throws for a problem folder that cannot be read.
Outcome runProblem(const std::filesystem::path& corpusDir, const CorpusProblem& problem);

// The CPU time of the calling thread, s.
double threadSeconds();

// The deck's target as refine forms its points: peak displacements at the
// periods and the damping.
std::vector<analysis::MatchPoint> matchPoints(const deckinspection::LoadedDeck& deck,
                                              std::span<const double> periods, double damping);

// A seed of the problem's folder, cm/s2 at the problem's step.
std::vector<double> readSeed(const std::filesystem::path& folder, const char* file, double dt);

}  // namespace corpus
