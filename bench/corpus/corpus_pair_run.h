// One pair of the pair corpus matched as gmtool refine --components 2
// matches it (RotD100, the direct step, the correlation held within 0.16),
// its components matched alone for the time it is weighed against, and the
// matched pair measured with code of its own: the records as written
// rotated explicitly at every angle, each rotated record's spectrum taken,
// and the largest over the angles searched over the band for its extremes.
#pragma once

#include <array>
#include <filesystem>

#include "analysis/correlation.h"
#include "analysis/measures.h"
#include "analysis/ratio_extrema.h"
#include "corpus_problem.h"

namespace corpus {

inline constexpr double kCorrelationLimit = 0.16;  // refine's --correlation-limit
inline constexpr int kRotatedDecade = 100;         // scan periods a decade of the explicit rotation

struct PairOutcome {
  CorpusProblem problem;
  size_t samples = 0;
  double scale = 1.0;                     // the one factor applied to both seeds: RotD100 to the target
  std::array<double, 2> singleSeconds{};  // each component matched alone, one thread's CPU time
  double pairSeconds = 0.0;               // the pair matched
  bool calledConverged = false;           // the matcher's own verdict
  double worst = 0.0;                     // the matcher's own largest |RotD100 / target - 1|
  // RotD100 / target of the pair as written, rotated explicitly: its
  // extremes over the scan, the matcher's extremum periods among it, and
  // each scan extremum within 0.01 of them narrowed by golden-section search.
  analysis::RatioPoint lowest{}, highest{};
  bool within = false;                // both within the tolerance
  std::array<double, 2> pgaChange{};  // after / before - 1, each component against its scaled seed
  double ratioChange = 0.0;           // largest |ratio of the components' spectra after / before - 1|
  analysis::ComponentCorrelation before{}, after{};
  std::array<analysis::RecordMeasures, 2> refined{};
  std::array<double, 2> firstSample{}, lastSample{};  // cm/s2
};

// Throws for a problem folder that cannot be read.
PairOutcome runPair(const std::filesystem::path& corpusDir, const CorpusProblem& problem);

}  // namespace corpus
