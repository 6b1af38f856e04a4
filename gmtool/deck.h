// gmtool deck: a problem file (TOML) -> the fixed-column deck "DATA".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gmtool {

struct DeckRequest {
  std::filesystem::path problemFile;
  std::string output = "DATA";  // "-" for standard output
  bool force = false;           // replace an existing output
};

struct WrittenDeck {
  std::string bytes;
  std::vector<std::string> warnings;  // "FILE:LINE: KEY: reason": written, but not quite as the file reads
};

// The deck's bytes for a problem file, checked and read back through
// groundsim's reader. Throws CommandError "FILE:LINE: KEY: reason".
WrittenDeck deckFromProblem(const std::filesystem::path& problemFile);

// Writes the deck where the request says; the output appears whole or not at all.
int runDeck(const DeckRequest& request);

}  // namespace gmtool
