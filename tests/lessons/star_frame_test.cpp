/*
 * Checks through one table that starframe turns the scores "1" to "4" into states 2 to 5, and an
 * absent, empty, out-of-range or padded score into state 1.
 */
#include "lessons/star_frame.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace grade6 {
namespace {

struct StarCase {
  std::optional<std::string> score;
  int state;
};

TEST(StarFrameTest, EachScoreHasItsStateAndEverythingElseShowsNoStars) {
  const StarCase cases[] = {
      {"4", 5}, {"3", 4}, {"2", 3}, {"1", 2},  {std::nullopt, 1},
      {"", 1},  {"5", 1}, {"0", 1}, {"34", 1}, {"4 ", 1},
  };
  for (const StarCase& c : cases)
    EXPECT_EQ(starframe(c.score), c.state) << (c.score ? '"' + *c.score + '"' : "absent");
}

}  // namespace
}  // namespace grade6
