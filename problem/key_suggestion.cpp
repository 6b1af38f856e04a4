#include "problem/key_suggestion.h"

#include <algorithm>
#include <limits>
#include <string>

namespace problem {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A key of n letters may be this many edits from what was written and still
// be suggested: one for the two-letter keys, a third of the letters beyond.
size_t allowedEdits(size_t letters) { return std::max<size_t>(1, (letters + 2) / 3); }

}  // namespace

size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j]: edits from a's first i letters to b's first j, three rows kept.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t substitution = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + substitution});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::vector<std::string_view> nearestKeys(std::string_view written, std::span<const std::string_view> known) {
  size_t best = std::numeric_limits<size_t>::max();
  std::vector<std::string_view> nearest;
  for (std::string_view key : known) {
    const size_t d = editDistance(written, key);
    if (d > allowedEdits(key.size()) || d > best) continue;
    if (d < best) nearest.clear();
    best = d;
    nearest.push_back(key);
  }
  return nearest;
}

std::string suggestion(const std::vector<std::string_view>& keys) {
  std::string text;
  for (size_t i = 0; i < keys.size(); ++i)
    text += (i == 0 ? "\"" : i + 1 < keys.size() ? ", \"" : " or \"") + std::string(keys[i]) + "\"";
  return text;
}

}  // namespace problem
