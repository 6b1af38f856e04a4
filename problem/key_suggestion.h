// The known key a misspelt one most likely means, by edit distance, so that
// a typo is answered with the key that was meant.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace problem {

// Edits (insert, delete, substitute, swap two neighbours) from a to b, with
// letters compared regardless of case: the optimal string alignment distance
// (Levenshtein 1966, with Damerau's 1964 transposition).
size_t editDistance(std::string_view a, std::string_view b);

// The known keys nearest to `written`, in the order given; empty when none is
// near enough to be what was meant (about a third of the key's letters).
std::vector<std::string_view> nearestKeys(std::string_view written, std::span<const std::string_view> known);

// `"a"`, `"a" or "b"`: the keys as a message suggests them.
std::string suggestion(const std::vector<std::string_view>& keys);

}  // namespace problem
