#include "gmtool/suite_plan.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>

#include "deckinspection/deck_load.h"
#include "gmtool/command.h"
#include "recordfiles/input_error.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

bool parseCount(std::string_view text, size_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

SuiteDeck describe(const fs::path& dir, const fs::path& canonical) {
  SuiteDeck deck;
  deck.dir = dir;
  deck.canonical = canonical;
  try {
    const deckinspection::LoadedDeck loaded = deckinspection::loadDeck(canonical / "DATA");
    deck.deckReadable = true;
    deck.samplesPerMotion = loaded.samplesPerMotion;
    deck.motions = loaded.motions;
  } catch (const recordfiles::InputError&) {
    // groundsim runs it all the same and says what is wrong.
  }
  return deck;
}

}  // namespace

Shard parseShard(std::string_view text) {
  const size_t slash = text.find('/');
  Shard shard;
  if (slash == std::string_view::npos || !parseCount(text.substr(0, slash), shard.index) ||
      !parseCount(text.substr(slash + 1), shard.count) || shard.count == 0 || shard.index >= shard.count)
    throw CommandError("--shard: expected K/N with 0 <= K < N, got \"" + std::string(text) + "\"");
  return shard;
}

SuitePlan planSuite(const std::vector<fs::path>& dirs, Shard shard, bool skipDone) {
  SuitePlan plan;
  std::map<fs::path, fs::path> byCanonical;  // sorted, one entry per directory
  for (const fs::path& dir : dirs) {
    std::error_code error;
    const fs::path canonical = fs::canonical(dir, error);
    if (error || !fs::is_directory(canonical)) throw CommandError(dir.string() + ": not a directory");
    const auto [entry, added] = byCanonical.emplace(canonical, dir);
    if (!added)
      plan.notes.push_back(dir.string() + ": same directory as " + entry->second.string() + ", run once");
  }
  std::vector<std::pair<fs::path, fs::path>> withDeck;
  for (const auto& [canonical, dir] : byCanonical) {
    std::error_code error;
    if (fs::is_regular_file(canonical / "DATA", error))
      withDeck.emplace_back(canonical, dir);
    else
      plan.notes.push_back(dir.string() + ": no DATA, skipped");
  }
  for (const auto& [canonical, dir] : shareOf(withDeck, shard)) {
    SuiteDeck deck = describe(dir, canonical);
    if (skipDone && isDone(deck))
      plan.notes.push_back(dir.string() + ": ACCRES complete, skipped");
    else
      plan.decks.push_back(std::move(deck));
  }
  return plan;
}

size_t accresLines(const fs::path& dir) {
  std::ifstream in(dir / "ACCRES", std::ios::binary);
  size_t lines = 0;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    lines += static_cast<size_t>(std::count(buffer, buffer + in.gcount(), '\n'));
    if (!in) break;
  }
  return lines;
}

bool isDone(const SuiteDeck& deck) {
  if (!deck.deckReadable) return false;
  std::error_code error;
  const fs::path accres = deck.canonical / "ACCRES";
  const auto resultTime = fs::last_write_time(accres, error);
  if (error) return false;
  const auto deckTime = fs::last_write_time(deck.canonical / "DATA", error);
  // Not older rather than strictly newer: a run that follows its deck within
  // the file system's clock tick gets the same time.
  if (error || resultTime < deckTime) return false;
  const size_t expected = static_cast<size_t>(deck.motions) * static_cast<size_t>(deck.samplesPerMotion);
  return accresLines(deck.canonical) == expected;
}

}  // namespace gmtool
