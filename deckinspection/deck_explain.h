// A deck "DATA" read and prepared exactly as groundsim reads it, in-process,
// with every record and field named in the user's terms, the traps of
// fixed-column input, and how groundsim's run will end. The first motion of
// the problem is generated in-process and written nowhere, so that failures
// of generation are predicted too.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "deckinspection/deck_reading.h"

namespace deckinspection {

struct DeckExplanation {
  std::vector<ReadStatement> statements;
  std::vector<std::string> notes;  // which optional records are absent, and why
  std::vector<DeckWarning> warnings;
  PredictedEnd end;
  int abandonedProblems = 0;

  // groundsim completes and nothing in the deck looks like a trap.
  bool clean() const { return end.kind == "complete" && warnings.empty(); }
};

// Throws recordfiles::InputError when the file does not exist or cannot be read.
DeckExplanation explainDeck(const std::filesystem::path& data);

}  // namespace deckinspection
