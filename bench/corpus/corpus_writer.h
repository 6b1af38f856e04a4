// Writes the corpus: per problem a folder with its problem file, the deck
// gmtool deck makes of it, and the seed record; corpus.csv lists them.
#pragma once

#include <filesystem>
#include <vector>

#include "corpus_problem.h"

namespace corpus {

// The record at `to` s a sample from one at `from` s, both 0.005 s times a
// power of two: a finer step interpolates linearly between the samples, a
// coarser one keeps every k-th (the records' content lies below its Nyquist
// frequency: El Centro is filtered at 15 Hz, under 25 Hz at 0.02 s).
// `samples` long, zero past the source's end.
std::vector<double> resampled(const std::vector<double>& acc, double from, double to, size_t samples);

// The whole corpus into `dir` (created; its problem folders replaced), the
// El Centro seeds from `elCentroAt2`. Runs groundsim in-process in each
// groundsim-seeded folder; a pair's second motion is its seed2.txt, and a
// corpus of pairs is indexed in pairs.csv. Throws std::runtime_error on any
// failure.
void writeCorpus(const std::filesystem::path& dir, const std::vector<CorpusProblem>& problems,
                 const std::filesystem::path& elCentroAt2);

}  // namespace corpus
