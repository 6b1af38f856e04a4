// The line of a deck at which reading it stops. A run's diagnostic names the
// file but not the line, so the line is found from outside: reading only the
// first k lines ends the same way as reading the whole deck exactly when k
// is at least the last line the reading took in.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace runfiles {

// How reading a deck ended, in terms that do not depend on the file's name
// (nullopt: it read through).
using DeckEnding = std::function<std::optional<std::string>(const std::filesystem::path& deck)>;

struct DeckStop {
  int line = 0;            // 1-based
  bool endsEarly = false;  // the deck ran out: line is one past its last line
};

// `whole` is how reading `data` ends. Reads prefixes of `data`, copied to a
// temporary folder, with `ending`: a binary search over the line count.
DeckStop deckStopLine(const std::filesystem::path& data, const std::string& whole, const DeckEnding& ending);

}  // namespace runfiles
