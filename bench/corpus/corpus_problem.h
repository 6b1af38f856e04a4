// The public stress corpus of matching problems: targets, bands, dampings,
// envelopes, durations, steps and seeds varied the way engineers' problems
// vary, drawn from one fixed random sequence so that every build writes the
// same corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corpus {

enum class SeedSource {
  groundsim,  // motion 1 of groundsim's run of the problem's deck
  elCentro,   // the 1940 El Centro NS record (IELC180.AT2), 40 s
};

struct CorpusProblem {
  int id = 0;               // from 1
  std::string family;       // "ec8-1-C", "asce7", "soft-soil", "uniform-hazard"
  std::string envelope;     // the problem file's envelope shape
  std::string problemToml;  // the deck that makes the seed and carries the target
  double deckDt =
      0.0;          // the deck's step, s: the problem's, or coarser where groundsim's 8000 samples demand it
  double dt = 0.0;  // the step of the record matched, s
  double duration = 0.0;              // s
  double bandLo = 0.0, bandHi = 0.0;  // s
  double damping = 0.0;               // ratio
  SeedSource seed = SeedSource::groundsim;
  double seedFactor = 1.0;  // groundsim's motion times this: 1 (as shaped), 0.5 or 2 (badly scaled)
  int components = 1;       // 2: a pair, groundsim's motions 1 and 2 of one run
};

// At least 200 problems, in a fixed order; every one passes the problem
// file's checks with its deck step. A draw the checks refuse at every deck
// step is drawn again; `redrawn`, when given, counts those. The published
// figures are on kCorpusSeed's corpus; another seed draws a held-out corpus of
// the same kinds, to check that the matcher was not fitted to the first.
inline constexpr std::uint64_t kCorpusSeed = 20261224;
std::vector<CorpusProblem> corpusProblems(int* redrawn = nullptr, std::uint64_t seed = kCorpusSeed);

// The corpus of pairs: problems drawn as above, each a pair of groundsim's
// motions 1 and 2 of one run (independent by their phases), so El Centro's
// seeds, a single component, give way to groundsim's as shaped; at most
// kPairLongest s long, so that the 180 rotations of the check stay cheap.
inline constexpr std::uint64_t kPairCorpusSeed = 20261225;
inline constexpr double kPairLongest = 30.0;
std::vector<CorpusProblem> pairProblems(int* redrawn = nullptr, std::uint64_t seed = kPairCorpusSeed);

}  // namespace corpus
