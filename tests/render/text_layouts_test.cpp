// Captions drawn from kept layouts against captions laid out afresh: the pixels must be the same,
// a change to what a caption shows must show, and what is kept stays within its limits.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/display/controls.hpp"
#include "platform/render/renderer.hpp"
#include "tests/render/pixel_fixtures.hpp"
#include "tests/support/row_names.hpp"

namespace platform {
namespace {

using g6test::samePixels;

constexpr TextLayouts::Limits kKeepNone{0, 0};

class TextLayoutsTest : public ::testing::Test {
 protected:
  TextField& field(const std::string& name, const std::string& text, Rect bounds, Point at,
                   double size = 18) {
    auto* f = screen.make<TextField>(name, bounds, text);
    f->setPosition(at.x, at.y);
    f->look().fontSize = size;
    f->look().textColor = Color{0xff000000};
    return *f;
  }
  // A little of everything that reaches the layout: scripts, invalid bytes, wrapping, scales
  // and fractional positions, a button's caption and a clip state's.
  void busyScreen() {
    field("latin", "Hello, grade six", {0, 0, 180, 40}, {5, 5});
    field("persian", "کدام یک سیاره است؟", {0, 0, 180, 40}, {5, 45}, 20);
    field("broken", "broken \xff\xfe bytes", {0, 0, 0, 30}, {200, 5});
    field("wrapped", "one two three four five six seven eight", {0, 0, 90, 80}, {200, 40}, 12)
        .setScale(1.2, 1.2);
    field("fraction", "۱۲۳ از ۴۵۶", {0, 0, 120, 30}, {10.3, 100.6}).setScale(0.9, 1);
    field("stacked", "حاصل ۳/۴ + ۱ ۱/۲ = ؟", {0, 0, 0, 0}, {150.4, 170.2}, 14).setScale(1.1, 1.1);
    auto* b = screen.make<Button>("ok", Rect{0, 0, 100, 40}, "بازگشت");
    b->setPosition(300, 120);
    b->look().fill = Color{0xff4fc3e0};
    b->look().fontSize = 16;
    auto* c = screen.make<Clip>("star", Rect{0, 0, 40, 40},
                                std::vector<Clip::StateLook>{{"☆", {}}, {"★", {}}});
    c->setPosition(20, 140);
    c->look().fontSize = 24;
    c->setState(2);
  }
  std::unique_ptr<Surface> draw(const Renderer& renderer) {
    auto s = renderer.render(stage);
    EXPECT_TRUE(s.ok()) << s.error();
    return s ? std::move(s.value()) : nullptr;
  }
  std::unique_ptr<Surface> fresh() {
    return draw(Renderer(Renderer::kDefaultBackground, kKeepNone));
  }

  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 420, 200};
  Container& screen = stage.screen();
};

TEST_F(TextLayoutsTest, KeptLayoutsDrawTheSamePixelsAsFreshOnes) {
  busyScreen();
  Renderer keeping;
  auto first = draw(keeping);
  auto again = draw(keeping);
  auto reference = fresh();
  ASSERT_TRUE(first && again && reference);
  EXPECT_GT(keeping.textLayouts().size(), 0u);
  EXPECT_TRUE(samePixels(*first, *reference));
  EXPECT_TRUE(samePixels(*again, *reference));
}

struct Change {
  const char* name;
  std::function<void(TextField&)> apply;
};

class ChangedTextTest : public TextLayoutsTest, public ::testing::WithParamInterface<Change> {};

// Whatever changes what a caption shows is drawn on the next frame, as a fresh renderer draws it.
TEST_P(ChangedTextTest, TheNextFrameShowsTheChange) {
  busyScreen();
  TextField& f = field("changing", "before and after", {0, 0, 150, 40}, {150, 150});
  Renderer keeping;
  auto before = draw(keeping);
  GetParam().apply(f);
  auto after = draw(keeping);
  auto reference = fresh();
  ASSERT_TRUE(before && after && reference);
  EXPECT_FALSE(samePixels(*before, *after));
  EXPECT_TRUE(samePixels(*after, *reference));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedTextTest,
    ::testing::Values(Change{"text", [](TextField& f) { f.setText("after"); }},
                      Change{"persian", [](TextField& f) { f.setText("پس از"); }},
                      Change{"fraction", [](TextField& f) { f.setText("۲ ۱/۳"); }},
                      Change{"size", [](TextField& f) { f.look().fontSize = 24; }},
                      Change{"colour",
                             [](TextField& f) { f.look().textColor = Color{0xffff0000}; }},
                      Change{"width",
                             [](TextField& f) {
                               f.setBounds({0, 0, 70, 40});
                             }},
                      Change{"place", [](TextField& f) { f.setPosition(150.5, 151); }},
                      Change{"scale", [](TextField& f) { f.setScale(1.5, 1.5); }},
                      Change{"scale17", [](TextField& f) { f.setScale(1.7, 1.3); }},
                      Change{"scale055", [](TextField& f) { f.setScale(0.55, 0.55); }},
                      Change{"scale033", [](TextField& f) { f.setScale(0.33, 1); }}),
    g6test::byName);

TEST_F(TextLayoutsTest, KeepsNoMoreThanItsLimits) {
  for (int i = 0; i < 20; ++i)
    field("f" + std::to_string(i), "caption " + std::to_string(i), {0, 0, 100, 20},
          {5.0 + (i % 4) * 100, 5.0 + (i / 4) * 30});
  Renderer keeping(Renderer::kDefaultBackground, {8, 1000});
  auto s = draw(keeping);
  EXPECT_EQ(keeping.textLayouts().size(), 8u);
  auto reference = fresh();
  ASSERT_TRUE(s && reference);
  EXPECT_TRUE(samePixels(*s, *reference));

  // "caption 10" and longer are 10 bytes: five of them fill 50.
  Renderer byBytes(Renderer::kDefaultBackground, {100, 50});
  s = draw(byBytes);
  EXPECT_LE(byBytes.textLayouts().textBytes(), 50u);
  EXPECT_EQ(byBytes.textLayouts().size(), 5u);
  ASSERT_TRUE(s);
  EXPECT_TRUE(samePixels(*s, *reference));
}

TEST_F(TextLayoutsTest, ATextLongerThanTheByteLimitIsDrawnButNotKept) {
  field("long", std::string(60, 'x'), {0, 0, 400, 60}, {5, 5}, 10);
  Renderer keeping(Renderer::kDefaultBackground, {100, 50});
  auto s = draw(keeping);
  auto reference = fresh();
  ASSERT_TRUE(s && reference);
  EXPECT_EQ(keeping.textLayouts().size(), 0u);
  EXPECT_TRUE(samePixels(*s, *reference));
}

}  // namespace
}  // namespace platform
