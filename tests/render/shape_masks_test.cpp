// Round shapes laid down from kept coverage against the same shapes filled and stroked afresh:
// every pixel the same, frame after frame, over a backdrop that shows any difference in
// blending; and shapes the coverage must not serve (moved, resized, cut) drawn as before.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/controls.hpp"
#include "platform/render/renderer.hpp"
#include "tests/render/pixel_fixtures.hpp"
#include "tests/support/row_names.hpp"

namespace platform {
namespace {

using g6test::samePixels;

std::shared_ptr<const Image> noise(int width, int height) {
  return g6test::noise(width, height, 2024);
}

Renderer freshRenderer() {
  return Renderer(Renderer::kDefaultBackground, {}, Renderer::ScaledPictures::InBands, {0, 0});
}

struct ShapeCase {
  const char* name;
  Shape shape;
  Rect box;
  Color fill, stroke;
  double strokeWidth;
  Point at;
  double scale = 1;
  std::optional<Rect> window{};  // of the shape's parent
  bool kept = true;              // whether its coverage may serve it
};

class ShapeMasksTest : public ::testing::TestWithParam<ShapeCase> {
 protected:
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 400, 300};
};

TEST_P(ShapeMasksTest, KeptCoverageDrawsWhatAFreshDrawDraws) {
  const ShapeCase& c = GetParam();
  stage.screen().make<Picture>("backdrop", noise(400, 300));
  auto* parent = stage.screen().make<Container>("parent");
  if (c.window) parent->setWindow(*c.window);
  auto* shape = parent->make<DisplayObject>("shape");
  shape->setPosition(c.at.x, c.at.y);
  shape->setScale(c.scale, c.scale);
  shape->setBounds(c.box);
  shape->look() = {c.shape, c.fill, c.stroke, c.strokeWidth, ""};

  Renderer keeping;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    auto kept = keeping.render(stage);
    auto fresh = freshRenderer().render(stage);
    ASSERT_TRUE(kept.ok() && fresh.ok());
    EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
  }
  if (c.kept)
    EXPECT_GT(keeping.shapeMasks().laidDown(), 0u);
  else
    EXPECT_EQ(keeping.shapeMasks().laidDown(), 0u);
}

constexpr Color kOpaque{0xff3a78c8}, kDark{0xff000000}, kSeeThrough{0x40000000},
    kHalfWhite{0x50ffffff}, kTinted{0x80c04020};

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeMasksTest,
    ::testing::Values(
        ShapeCase{"button", Shape::RoundRect, {0, 0, 130, 64}, kOpaque, kDark, 1.5, {18, 18}},
        ShapeCase{"tile_between_pixels",
                  Shape::RoundRect,
                  {0, 0, 220, 72},
                  kOpaque,
                  kDark,
                  1,
                  {30.5, 92.25}},
        ShapeCase{
            "scaled_button", Shape::RoundRect, {0, 0, 170, 60}, kOpaque, kDark, 1, {44, 24}, 1.2},
        ShapeCase{
            "planet", Shape::Ellipse, {-100, -100, 200, 200}, kOpaque, kHalfWhite, 3, {200, 150}},
        ShapeCase{
            "dot_off_centre", Shape::Ellipse, {-9, -9, 18, 18}, kOpaque, {}, 0, {146.018, 80.8}},
        ShapeCase{
            "see_through_fill", Shape::Ellipse, {0, 0, 62, 62}, kSeeThrough, kTinted, 2, {97, 64}},
        ShapeCase{
            "see_through_band", Shape::RoundRect, {0, 0, 246, 30}, kHalfWhite, {}, 0, {77, 73.5}},
        ShapeCase{
            "thick_stroke_only", Shape::RoundRect, {0, 0, 292, 60}, {}, kTinted, 6, {54, 130}},
        ShapeCase{
            "flipped", Shape::RoundRect, {0, 0, 100, 50}, kOpaque, kDark, 1.5, {300, 140}, -1},
        ShapeCase{"in_a_window_that_holds_it",
                  Shape::RoundRect,
                  {0, 0, 100, 50},
                  kOpaque,
                  kDark,
                  1.5,
                  {40, 40},
                  1,
                  Rect{0, 0, 300, 200}},
        ShapeCase{"in_a_window_that_cuts_it",
                  Shape::RoundRect,
                  {0, 0, 100, 50},
                  kOpaque,
                  kDark,
                  1.5,
                  {40, 40},
                  1,
                  Rect{0, 0, 120, 70},
                  false},
        ShapeCase{"in_a_window_between_pixels",
                  Shape::Ellipse,
                  {0, 0, 100, 50},
                  kOpaque,
                  kDark,
                  1.5,
                  {40, 40},
                  1,
                  Rect{0.5, 0, 120, 70.25},
                  false},
        ShapeCase{"cut_by_the_stage_edge",
                  Shape::RoundRect,
                  {0, 0, 100, 50},
                  kOpaque,
                  kDark,
                  1.5,
                  {340, 270},
                  1,
                  {},
                  false},
        ShapeCase{"at_the_stage_corner",
                  Shape::Ellipse,
                  {0, 0, 40, 40},
                  kOpaque,
                  kDark,
                  2,
                  {0, 0},
                  1,
                  {},
                  false}),
    g6test::byName);

// Colour is no part of the coverage: a pressed button darkens, and the darker fill is laid down
// through the coverage its released look left. A resized one has coverage of its own.
TEST(ShapeMasksChangeTest, APressedOrResizedButtonIsNotServedTheOldLook) {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 300, 200};
  stage.screen().make<Picture>("backdrop", noise(300, 200));
  auto* button = stage.screen().make<Button>("ok", Rect{0, 0, 130, 64}, "");
  button->setPosition(40.5, 30);
  button->look().fill = kOpaque;
  button->look().stroke = kDark;
  button->look().strokeWidth = 1.5;

  Renderer keeping;
  auto frame = [&](const char* step) {
    SCOPED_TRACE(step);
    auto kept = keeping.render(stage);
    auto fresh = freshRenderer().render(stage);
    EXPECT_TRUE(kept.ok() && fresh.ok() && samePixels(*kept.value(), *fresh.value()));
    return std::move(kept.value());
  };
  frame("first");
  auto released = frame("released");
  const std::size_t laidDown = keeping.shapeMasks().laidDown();
  EXPECT_GT(laidDown, 0u);

  stage.pointerDown({100, 60});
  ASSERT_EQ(stage.pressedButton(), button);
  auto pressed = frame("pressed");
  EXPECT_GT(keeping.shapeMasks().laidDown(), laidDown);
  EXPECT_NE(pressed->pixel(100, 60), released->pixel(100, 60));
  stage.pointerUp({100, 60});
  EXPECT_TRUE(samePixels(*frame("released again"), *released));

  button->setBounds({0, 0, 150, 70});
  for (const char* step : {"resized", "resized, kept"}) frame(step);
  button->setPosition(41, 30.25);
  for (const char* step : {"moved", "moved, kept"}) frame(step);
}

// One that moves every frame is drawn as before, and is not kept.
TEST(ShapeMasksChangeTest, AShapeMovingEveryFrameIsDrawnAfresh) {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 300, 100};
  auto* knob = stage.screen().make<DisplayObject>("knob");
  knob->setBounds({-32, -28, 64, 64});
  knob->look() = {Shape::Ellipse, kOpaque, {}, 0, ""};
  Renderer keeping;
  for (int frame = 0; frame < 20; ++frame) {
    knob->setPosition(40 + frame * 6.0173, 50);
    auto kept = keeping.render(stage);
    auto fresh = freshRenderer().render(stage);
    ASSERT_TRUE(kept.ok() && fresh.ok());
    EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
  }
  EXPECT_EQ(keeping.shapeMasks().laidDown(), 0u);
}

// At most so many shapes and bytes, and what went first is drawn again as it should be.
TEST(ShapeMasksChangeTest, KeepsWithinItsLimits) {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 400, 300};
  for (int i = 0; i < 12; ++i) {
    auto* dot = stage.screen().make<DisplayObject>("dot" + std::to_string(i));
    dot->setPosition(20 + 30 * i, 40);
    dot->setBounds({0, 0, 24, 24.0 + i});
    dot->look() = {Shape::Ellipse, kOpaque, kDark, 1, ""};
  }
  auto* big = stage.screen().make<DisplayObject>("big");
  big->setPosition(20, 100);
  big->setBounds({0, 0, 360, 180});
  big->look() = {Shape::RoundRect, kOpaque, {}, 0, ""};

  for (ShapeMasks::Limits limits : {ShapeMasks::Limits{64, 1 << 20}, ShapeMasks::Limits{5, 1 << 20},
                                    ShapeMasks::Limits{512, 4096}}) {
    SCOPED_TRACE(std::to_string(limits.shapes) + " shapes, " + std::to_string(limits.bytes) +
                 " bytes");
    Renderer keeping(Renderer::kDefaultBackground, {}, Renderer::ScaledPictures::InBands, limits);
    for (int frame = 0; frame < 3; ++frame) {
      auto kept = keeping.render(stage);
      auto fresh = freshRenderer().render(stage);
      ASSERT_TRUE(kept.ok() && fresh.ok());
      EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
      EXPECT_LE(keeping.shapeMasks().size(), limits.shapes);
      EXPECT_LE(keeping.shapeMasks().bytes(), limits.bytes);
    }
    // Of five shapes kept while 25 are drawn in turn, each went before it came again.
    if (limits.shapes > 5) {
      EXPECT_GT(keeping.shapeMasks().laidDown(), 0u);
    }
  }
}

// A box that is no number has no place to keep its coverage for; and once a place that is no
// number spoilt the drawing, nothing more is drawn, kept or not.
TEST(ShapeMasksChangeTest, NothingIsKeptForNoPlaceNorDrawnAfterIt) {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 300, 100};
  auto* nowhere = stage.screen().make<DisplayObject>("nowhere");
  nowhere->setBounds({0, 0, std::numeric_limits<double>::quiet_NaN(), 50});
  nowhere->look() = {Shape::RoundRect, kOpaque, kDark, 1.5, ""};
  Renderer keeping;
  for (int frame = 0; frame < 3; ++frame) (void)keeping.render(stage);
  EXPECT_EQ(keeping.shapeMasks().size(), 0u);

  // At the stage's origin, drawn under the transform a spoilt drawing reports.
  nowhere->hide();
  auto* button = stage.screen().make<DisplayObject>("button");
  button->setBounds({20, 20, 130, 64});
  button->look() = {Shape::RoundRect, kOpaque, kDark, 1.5, ""};
  for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(keeping.render(stage).ok());
  ASSERT_GT(keeping.shapeMasks().laidDown(), 0u);
  nowhere->show();
  nowhere->setPosition(std::numeric_limits<double>::quiet_NaN(), 0);
  auto kept = Surface::create(300, 100);
  auto fresh = Surface::create(300, 100);
  ASSERT_TRUE(kept.ok() && fresh.ok());
  EXPECT_FALSE(keeping.draw(stage, *kept.value()));
  EXPECT_FALSE(freshRenderer().draw(stage, *fresh.value()));
  EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
}

// The background is left out only where the first fill covers every pixel of it, and a picture
// over it is written with the colour around it: a frame comes out the same whatever the target
// held before.
TEST(ShapeMasksChangeTest, AFrameDoesNotShowWhatTheTargetHeldBefore) {
  ManualClock clock;
  EventLoop loop{clock};
  struct Backdrop {
    const char* name;
    Rect box;
    Color fill;
    std::optional<Rect> window{};
    bool picture = false;  // a scaled one over it
  };
  for (const Backdrop& b :
       {Backdrop{"covering", {0, 0, 200, 100}, Color{0xff24335e}},
        Backdrop{"half_a_pixel_short", {0, 0, 199.5, 100}, Color{0xff24335e}},
        Backdrop{"a_pixel_short_above", {0, 1, 200, 99}, Color{0xff24335e}},
        Backdrop{"see_through", {0, 0, 200, 100}, Color{0xfe24335e}},
        Backdrop{"in_a_smaller_window", {0, 0, 200, 100}, Color{0xff24335e}, Rect{0, 0, 150, 100}},
        Backdrop{"beyond_every_edge", {-10.25, -3, 230, 110}, Color{0xff24335e}},
        Backdrop{"under_a_picture", {0, 0, 200, 100}, Color{0xff24335e}, {}, true},
        Backdrop{"none_under_a_picture", {}, Color{}, {}, true}}) {
    SCOPED_TRACE(b.name);
    Stage stage{loop, 200, 100};
    auto* parent = stage.screen().make<Container>("parent");
    if (b.window) parent->setWindow(*b.window);
    auto* backdrop = parent->make<DisplayObject>("backdrop");
    backdrop->setBounds(b.box);
    backdrop->look() = {Shape::Rect, b.fill, {}, 0, ""};
    if (b.picture) {
      auto* picture = stage.screen().make<Picture>("picture", noise(100, 60));
      picture->setPosition(10, 5);
      picture->setScale(1.2, 1.2);
    }

    Stage before{loop, 200, 100};
    before.screen().make<Picture>("noise", noise(200, 100));
    auto target = Surface::create(200, 100);
    ASSERT_TRUE(target.ok());
    Renderer renderer;
    ASSERT_TRUE(renderer.draw(before, *target.value()));
    ASSERT_TRUE(renderer.draw(stage, *target.value()));
    auto fresh = Renderer().render(stage);
    ASSERT_TRUE(fresh.ok());
    EXPECT_TRUE(samePixels(*target.value(), *fresh.value()));
    if (b.window) EXPECT_EQ(target.value()->pixel(175, 50), 0xffffffffu);  // the background
  }
}

// A shape whose coverage alone passes the bytes kept is drawn as before.
TEST(ShapeMasksChangeTest, AShapeLargerThanTheBytesKeptIsDrawnAsBefore) {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 400, 300};
  auto* big = stage.screen().make<DisplayObject>("big");
  big->setPosition(20, 100);
  big->setBounds({0, 0, 360, 180});
  big->look() = {Shape::RoundRect, kOpaque, kDark, 2, ""};
  const ShapeMasks::Limits limits{512, 4096};
  Renderer keeping(Renderer::kDefaultBackground, {}, Renderer::ScaledPictures::InBands, limits);
  for (int frame = 0; frame < 3; ++frame) {
    auto kept = keeping.render(stage);
    auto fresh = freshRenderer().render(stage);
    ASSERT_TRUE(kept.ok() && fresh.ok());
    EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
  }
  EXPECT_LE(keeping.shapeMasks().bytes(), limits.bytes);
  EXPECT_EQ(keeping.shapeMasks().laidDown(), 0u);
}

}  // namespace
}  // namespace platform
