// Where the renderer draws an object, told before it is drawn: every pixel the object puts on the
// stage lies in its drawn box, and the box holds little more than its text's lines.

#include "platform/render/drawn_boxes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "platform/render/renderer.hpp"
#include "tests/render/drawn_pixels.hpp"

namespace platform {
namespace {

struct BoxCase {
  const char* what;
  // Puts the object on the stage and returns it.
  std::function<DisplayObject&(Container& root)> make;
};

// The player's placement of a module.
constexpr ModulePlacement kPlayer = grade6::player_layout::kModulePlacement;

Container& scaled(Container& root, double s, Point at) {
  auto* c = root.make<Container>("layer");
  c->setScale(s, s);
  c->setPosition(at.x, at.y);
  return *c;
}

TEST(DrawnBoxesTest, EveryPixelOfAnObjectIsInItsBox) {
  const BoxCase cases[] = {
      {"a label without a box, scaled",
       [](Container& root) -> DisplayObject& {
         auto* label =
             scaled(root, kPlayer.scaleX, {kPlayer.x, kPlayer.y})
                 .make<TextField>("done", Rect{}, "به ۳ از ۳ پرسش در بار اول درست جواب دادی.");
         label->setPosition(400, 200);
         label->look().fontSize = 24;
         return *label;
       }},
      {"a label with stacked fractions, scaled",
       [](Container& root) -> DisplayObject& {
         auto* label = scaled(root, kPlayer.scaleX, {kPlayer.x, kPlayer.y})
                           .make<TextField>("sum", Rect{}, "حاصل ۳/۶ + ۵/۶ = ۱ ۱/۳ است");
         label->setPosition(400, 200);
         label->look().fontSize = 28;
         return *label;
       }},
      {"a fraction on a tile",
       [](Container& root) -> DisplayObject& {
         auto* tile = root.make<Button>("tile", Rect{0, 0, 120, 90}, "12/25");
         tile->setPosition(600, 300);
         tile->look().fontSize = 30;
         return *tile;
       }},
      {"a caption wrapped in its box",
       [](Container& root) -> DisplayObject& {
         auto* text = root.make<TextField>("t", Rect{0, 0, 160, 120},
                                           "a caption long enough to wrap onto lines");
         text->setPosition(100, 100);
         text->look().fontSize = 20;
         return *text;
       }},
      {"a button with its border",
       [](Container& root) -> DisplayObject& {
         auto* button = root.make<Button>("b", Rect{0, 0, 120, 60}, "پخش");
         button->setPosition(300, 300);
         button->look().fill = Color::rgb(0xf2b544);
         button->look().stroke = Color::rgb(0x000000);
         button->look().strokeWidth = 6;
         return *button;
       }},
      {"a label seen through a window",
       [](Container& root) -> DisplayObject& {
         Container& pane = scaled(root, 1, {50, 400});
         pane.setWindow({0, 0, 100, 40});
         auto* label = pane.make<TextField>("w", Rect{}, "a label wider than its window");
         label->setPosition(60, 20);
         label->look().fontSize = 24;
         return *label;
       }},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    ManualClock clock;
    EventLoop loop{clock};
    Stage stage{loop, 1000, 720};
    DisplayObject& object = c.make(stage.root());
    const Rect box = DrawnBoxes().onStage(stage, object);
    const Rect ink = g6test::drawnPixels(Renderer(), stage, object).box;
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(box.x, ink.x);
    EXPECT_LE(box.y, ink.y);
    EXPECT_GE(box.x + box.width, ink.x + ink.width);
    EXPECT_GE(box.y + box.height, ink.y + ink.height);
    // Its lines' own spacing aside, no more than that.
    EXPECT_LE(box.width, ink.width + 12);
    EXPECT_LE(box.height, ink.height * 1.6 + 4);
  }
}

// A shape without a fill draws nothing, and nothing under a scale of zero is drawn; the text
// measured next is measured as ever.
TEST(DrawnBoxesTest, WhatDrawsNothingHasNoBox) {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 1000, 720};
  auto* plain = stage.root().make<DisplayObject>("nothing");
  plain->setBounds({0, 0, 100, 100});
  plain->look().shape = Shape::Rect;
  auto* flat = scaled(stage.root(), 0, {10, 10}).make<TextField>("flat", Rect{}, "flat");
  auto* label =
      scaled(stage.root(), 1.7, {0, 0}).make<TextField>("label", Rect{}, "a label measured after");
  label->setPosition(200, 200);
  const Rect fresh = DrawnBoxes().onStage(stage, *label);
  EXPECT_FALSE(fresh.empty());
  DrawnBoxes boxes;
  EXPECT_TRUE(boxes.onStage(stage, *plain).empty());
  EXPECT_TRUE(boxes.onStage(stage, *flat).empty());
  const Rect after = boxes.onStage(stage, *label);
  EXPECT_EQ(after.x, fresh.x);
  EXPECT_EQ(after.width, fresh.width);
  EXPECT_EQ(after.height, fresh.height);
}

}  // namespace
}  // namespace platform
