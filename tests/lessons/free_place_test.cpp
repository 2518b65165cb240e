#include "lessons/free_place.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace grade6 {
namespace {

using platform::Rect;

const Rect kStage{0, 0, 1000, 720};
const PlaceLimits kLimits{1.2, 0.5, 8};

double overlap(const Rect& a, const Rect& b) {
  const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

struct FreeCase {
  const char* what;
  std::vector<Rect> taken;
  Placement expected;
};

// A band of 800 x 200 on the stage, with the gap of 8 kept.
TEST(FreePlaceTest, TheLargestFreePlaceCentredInItsRoom) {
  const FreeCase cases[] = {
      {"nothing taken: at most 1.2, in the middle", {}, {1.2, 20, 240}},
      {"a band across the top: below it", {{0, 0, 1000, 300}}, {1.2, 20, 308 + (412 - 240) / 2.0}},
      {"taken at the top and the bottom: the room between",
       {{0, 0, 1000, 200}, {0, 400, 1000, 320}},
       {0.92, (1000 - 800 * 0.92) / 2, 208}},
      {"two columns: the slot between, as wide as it is",
       {{0, 0, 100, 720}, {900, 0, 100, 720}},
       {0.98, 108, (720 - 200 * 0.98) / 2}},
      {"a strip across the middle: of the rooms above and below, the one nearer the middle",
       {{0, 330, 1000, 40}},
       {1.2, 20, 378 + (342 - 240) / 2.0}},
      {"a box off the stage changes nothing", {{-500, -500, 100, 100}}, {1.2, 20, 240}},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Placement p = freePlace(kStage, 800, 200, c.taken, kLimits);
    EXPECT_TRUE(p.free);
    EXPECT_NEAR(p.scale, c.expected.scale, 1e-9);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9);
    EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    const Rect placed{p.x - 8, p.y - 8, 800 * p.scale + 16, 200 * p.scale + 16};
    for (const Rect& t : c.taken) EXPECT_EQ(overlap(placed, t), 0);
  }
}

// Taken all over but for a hole too small for the band at half size: at half size, mostly over
// the hole.
TEST(FreePlaceTest, NowhereFreeGoesWhereItCoversLeast) {
  const Rect hole{600, 500, 300, 100};
  const std::vector<Rect> taken{
      {0, 0, 1000, 500}, {0, 600, 1000, 120}, {0, 500, 600, 100}, {900, 500, 100, 100}};
  const Placement p = freePlace(kStage, 800, 200, taken, {1.2, 0.5, 0});
  EXPECT_FALSE(p.free);
  EXPECT_DOUBLE_EQ(p.scale, 0.5);
  const Rect placed{p.x, p.y, 400, 100};
  EXPECT_GE(overlap(placed, hole), 0.9 * 300 * 100);
  EXPECT_GE(p.x, 0);
  EXPECT_LE(p.y + 100, 720);
}

TEST(FreePlaceTest, ABoxWithoutASizeGoesToTheCorner) {
  for (double width : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
    const Placement p = freePlace(kStage, width, 200, {}, kLimits);
    EXPECT_TRUE(std::isfinite(p.scale) && std::isfinite(p.x) && std::isfinite(p.y)) << width;
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
}

}  // namespace
}  // namespace grade6
