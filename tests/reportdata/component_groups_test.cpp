#include "reportdata/component_groups.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using reportdata::groupConsecutiveMotions;

TEST(GroupConsecutiveMotions, PairsAndTripletsInOrder) {
  const std::vector<reportdata::ComponentGroup> pairs = groupConsecutiveMotions(6, 2);
  ASSERT_EQ(pairs.size(), 3u);
  for (size_t k = 0; k < pairs.size(); ++k) {
    EXPECT_EQ(pairs[k].h1, 2 * k);
    EXPECT_EQ(pairs[k].h2, 2 * k + 1);
    EXPECT_EQ(pairs[k].v, std::nullopt);
  }
  const std::vector<reportdata::ComponentGroup> triplets = groupConsecutiveMotions(6, 3);
  ASSERT_EQ(triplets.size(), 2u);
  EXPECT_EQ(triplets[1].h1, 3u);
  EXPECT_EQ(triplets[1].h2, 4u);
  EXPECT_EQ(triplets[1].v, std::optional<size_t>(5));
  EXPECT_TRUE(groupConsecutiveMotions(0, 2).empty());
}

TEST(GroupConsecutiveMotions, RefusesWhatDoesNotGroup) {
  struct Case {
    size_t motions;
    int components;
    const char* says;
  };
  for (const Case& c :
       {Case{5, 2, "5 motions do not split into pairs"}, Case{1, 2, "1 motion does not split into pairs"},
        Case{7, 3, "7 motions do not split into triplets"}, Case{4, 1, "components must be 2 or 3, not 1"},
        Case{4, 4, "components must be 2 or 3, not 4"}}) {
    try {
      groupConsecutiveMotions(c.motions, c.components);
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
