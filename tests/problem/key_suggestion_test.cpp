#include "problem/key_suggestion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EditDistance, CountsEachKindOfEditOnceAndIgnoresCase) {
  struct Case {
    const char *a, *b;
    size_t edits;
  };
  const Case cases[] = {
      {"damping", "damping", 0},
      {"dampng", "damping", 1},    // a letter left out
      {"dampingg", "damping", 1},  // one too many
      {"damqing", "damping", 1},   // one wrong
      {"levle", "level", 1},       // two neighbours swapped
      {"DT", "dt", 0},
      {"", "dt", 2},
      {"ca", "abc", 3},  // no substring is edited twice
      {"sds", "sd1", 1},
      {"first", "last", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(problem::editDistance(c.a, c.b), c.edits) << c.a << " -> " << c.b;
    EXPECT_EQ(problem::editDistance(c.b, c.a), c.edits) << c.b << " -> " << c.a;
  }
}

TEST(NearestKeys, SuggestsOnlyKeysNearEnoughAndEveryOneAsNear) {
  const std::string_view known[] = {"dt", "duration", "pga", "seed", "sds", "sd1", "damping"};
  struct Case {
    const char* written;
    std::string suggested;  // "" for none
  };
  const Case cases[] = {
      {"dampng", "\"damping\""},
      {"dtt", "\"dt\""},
      {"Duration", "\"duration\""},
      {"sd", "\"sds\" or \"sd1\""},  // a tie names both, in the list's order
      {"x", ""},
      {"period", ""},
      {"dampingratio", ""},  // five edits from damping: too far
  };
  for (const Case& c : cases)
    EXPECT_EQ(problem::suggestion(problem::nearestKeys(c.written, known)), c.suggested) << c.written;
}

}  // namespace
