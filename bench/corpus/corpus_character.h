// The character goals of the matching corpus: how far a record's PGA, Arias
// intensity, 5-95 % duration and PGV / PGA may move from the record it came
// from, each as one row of a table, so that every comparison the benchmark
// makes (the seed brought to rest against the seed, the match against
// either) reads the same limits.
#pragma once

#include <array>
#include <cmath>

#include "analysis/measures.h"

namespace corpus {

// after / before - 1, or 0 where before is 0.
inline double relativeChange(double after, double before) {
  return before == 0.0 ? 0.0 : after / before - 1.0;
}

struct CharacterMeasure {
  const char* name;  // as the benchmark's tables head it
  double (*change)(const analysis::RecordMeasures& after, const analysis::RecordMeasures& before);
  double limit;    // |change| within it keeps the character
  double printed;  // factor of change as printed: 100 for a share in %, 1 for seconds
};

inline constexpr std::array<CharacterMeasure, 4> kCharacterMeasures{{
    {"PGA", [](const auto& a, const auto& b) { return relativeChange(a.pga, b.pga); }, 0.10, 100.0},
    {"Arias", [](const auto& a, const auto& b) { return relativeChange(a.arias, b.arias); }, 0.15, 100.0},
    {"D5-95", [](const auto& a, const auto& b) { return a.d5_95 - b.d5_95; }, 1.0, 1.0},
    {"PGV/PGA", [](const auto& a, const auto& b) { return relativeChange(a.pgvPerPga, b.pgvPerPga); }, 0.15,
     100.0},
}};

inline bool kept(const CharacterMeasure& m, const analysis::RecordMeasures& after,
                 const analysis::RecordMeasures& before) {
  return std::abs(m.change(after, before)) <= m.limit;
}

// Every measure of the table kept.
inline bool characterKept(const analysis::RecordMeasures& after, const analysis::RecordMeasures& before) {
  for (const CharacterMeasure& m : kCharacterMeasures)
    if (!kept(m, after, before)) return false;
  return true;
}

}  // namespace corpus
