// A deck "DATA" read and prepared exactly as groundsim reads it, in-process,
// with every record and field named in the user's terms, the traps of
// fixed-column input, and how groundsim's run will end. The first motion of
// the problem is generated in-process and written nowhere, so that failures
// of generation are predicted too.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runfiles/deck_reading.h"

namespace runfiles {

// How groundsim's run on the deck ends.
struct PredictedEnd {
  // complete, end-of-file, conversion-error, capacity, target-coverage,
  // density-coverage, math-error, zero-power, failure
  std::string kind = "complete";
  int exitStatus = 0;      // the status groundsim exits with (its low 8 bits on Linux)
  std::string diagnostic;  // groundsim's first line on standard error; empty for a normal stop
  std::string routine;     // where in groundsim it ends (innermost routine), when it fails
  std::string message;     // the end in the user's terms
  size_t line = 0;         // where in the deck, when a record or a field is concerned
  size_t firstColumn = 0, lastColumn = 0;
  std::string field;
  // For a complete run:
  int motions = 0;           // motions written to "ACCRES"
  int samplesPerMotion = 0;  // duration / dt + 1, truncated
  double duration = 0.0;     // (samples - 1) * dt, s
  long long accresLines = 0;
};

struct DeckExplanation {
  std::vector<ReadStatement> statements;
  std::vector<std::string> notes;  // which optional records are absent, and why
  std::vector<DeckWarning> warnings;
  PredictedEnd end;
  int abandonedProblems = 0;

  // groundsim completes and nothing in the deck looks like a trap.
  bool clean() const { return end.kind == "complete" && warnings.empty(); }
};

// Throws InputError when the file does not exist or cannot be read.
DeckExplanation explainDeck(const std::filesystem::path& data);

}  // namespace runfiles
