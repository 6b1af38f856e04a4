// gmtool deck: a problem file (TOML) -> the fixed-column deck "DATA".
#pragma once

#include <filesystem>
#include <string>

namespace gmtool {

struct DeckRequest {
  std::filesystem::path problemFile;
  std::string output = "DATA";  // "-" for standard output
  bool force = false;           // replace an existing output
};

// The deck's bytes for a problem file, checked and read back through
// groundsim's reader. Throws CommandError "FILE:LINE: KEY: reason".
std::string deckFromProblem(const std::filesystem::path& problemFile);

// Writes the deck where the request says; the output appears whole or not at all.
int runDeck(const DeckRequest& request);

}  // namespace gmtool
