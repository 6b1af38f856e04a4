// corpus.csv: one line per problem, naming its folder and what the harness
// needs to match it (the target is the folder's DATA, the seed its seed.txt).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "corpus_problem.h"

namespace corpus {

inline constexpr const char* kIndexFile = "corpus.csv";
inline constexpr const char* kPairIndexFile = "pairs.csv";   // the same lines, for a corpus of pairs
inline constexpr const char* kSeedFile = "seed.txt";         // cm/s2, one value a line, at the problem's dt
inline constexpr const char* kSecondSeedFile = "seed2.txt";  // a pair's H2, as seed.txt its H1

// The index of problems of `components` components (1 or 2).
const char* indexFileOf(int components);

// The folder of problem `id` inside the corpus: "p001" ...
std::string problemFolder(int id);

std::string indexText(const std::vector<CorpusProblem>& problems);

// The problems of the index of `components` (corpus.csv, or pairs.csv for
// 2), without their problem files. Throws std::runtime_error naming the line
// for a malformed one.
std::vector<CorpusProblem> readIndex(const std::filesystem::path& corpusDir, int components = 1);

}  // namespace corpus
