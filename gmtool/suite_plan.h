// Which directories a suite runs: each directory once, in sorted order, those
// holding a "DATA", the shard's share of them, and, on request, only those
// whose "ACCRES" is not complete yet.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gmtool {

// Every `count`-th directory of the sorted list, starting at `index` (0-based).
struct Shard {
  size_t index = 0;
  size_t count = 1;
};

// "K/N" with 0 <= K < N; throws CommandError otherwise.
Shard parseShard(std::string_view text);

template <typename T>
std::vector<T> shareOf(const std::vector<T>& sorted, Shard shard) {
  std::vector<T> share;
  for (size_t i = shard.index; i < sorted.size(); i += shard.count) share.push_back(sorted[i]);
  return share;
}

struct SuiteDeck {
  std::filesystem::path dir;  // as the user named it
  std::filesystem::path canonical;
  bool deckReadable = false;  // the deck reads and prepares as groundsim would
  int samplesPerMotion = 0;
  int motions = 0;  // motions groundsim writes
};

struct SuitePlan {
  std::vector<SuiteDeck> decks;
  std::vector<std::string> notes;  // what was left out, and why
};

// Throws CommandError for a name that is not a directory.
SuitePlan planSuite(const std::vector<std::filesystem::path>& dirs, Shard shard, bool skipDone);

// Lines of "ACCRES" in dir (0 when it is missing).
size_t accresLines(const std::filesystem::path& dir);

// "ACCRES" holds every line the deck implies and is not older than "DATA".
bool isDone(const SuiteDeck& deck);

}  // namespace gmtool
