// What a ready lesson's tile says: its stars per exercise, out of four, to the nearest star.

#include "art/subject_art.hpp"

#include <gtest/gtest.h>

namespace grade6::art {
namespace {

TEST(ReadyCaptionTest, TheStarsPerExerciseToTheNearestStar) {
  struct Case {
    StarTally tally;
    const char* shown;
  } cases[] = {
      {{0, 0}, "✓ آماده"},     // no exercise
      {{0, 8}, "★ ۰ از ۴"},    // two exercises, none done
      {{3, 8}, "★ ۲ از ۴"},    // 1.5 each, rounded up
      {{5, 12}, "★ ۲ از ۴"},   // 1.67
      {{4, 12}, "★ ۱ از ۴"},   // 1.33
      {{16, 16}, "★ ۴ از ۴"},  // all
  };
  for (const Case& c : cases)
    EXPECT_EQ(readyCaption(c.tally), c.shown) << c.tally.stars << " of " << c.tally.most;
}

}  // namespace
}  // namespace grade6::art
