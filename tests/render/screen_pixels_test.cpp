// The app's busiest screens drawn frame after frame by one renderer, which keeps its captions'
// layouts and draws scaled pictures in bands, against the same frames laid out afresh and drawn
// in one go: every pixel the same.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "art/art_kit.hpp"
#include "lessons/module_player.hpp"
#include "platform/render/renderer.hpp"
#include "tests/app/app_harness.hpp"
#include "tests/render/pixel_fixtures.hpp"
#include "tests/support/row_names.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6 {
namespace {

using g6test::samePixels;

class ScreenPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.startToMainMenu();
    ASSERT_EQ(app.label(), "maina");
  }
  // A sample explanation of olum's lesson 3, open in the player.
  void openExplanation() {
    const std::string path = "orvin/grd06/olum/f3/o_f3_a1";
    const std::string document = tools::movieDocument({"o_f3_a1", tools::ModuleKind::Unscored});
    ASSERT_TRUE(
        app.storage.writeFile(path + ".movie", platform::Bytes(document.begin(), document.end())));
    app.shell->tarnsationfxto("p5_3");
    app.shell->player().openModule(path, "", true);
    app.loop.advance(0);
    ASSERT_EQ(app.label(), "loader");
  }
  // A few frames of the screen as it plays on, each compared with a fresh renderer's.
  void expectSameFrames() {
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      auto kept = keeping.render(app.stage);
      auto fresh = platform::Renderer(platform::Renderer::kDefaultBackground, {0, 0},
                                      platform::Renderer::ScaledPictures::InOneGo, {0, 0})
                       .render(app.stage);
      ASSERT_TRUE(kept.ok() && fresh.ok());
      EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
      app.loop.advanceOneFrame();
    }
    EXPECT_GT(keeping.textLayouts().size(), 0u);
    EXPECT_GT(keeping.shapeMasks().laidDown(), 0u);
  }

  testing::AppHarness app;
  platform::Renderer keeping;
};

TEST_F(ScreenPixelsTest, MainMenu) {
  expectSameFrames();
}

TEST_F(ScreenPixelsTest, BusiestLessonPage) {
  app.shell->tarnsationfxto("p6_1");
  expectSameFrames();
}

TEST_F(ScreenPixelsTest, PlayerWithAnExplanation) {
  ASSERT_NO_FATAL_FAILURE(openExplanation());
  expectSameFrames();
}

// Persian reads from the right, and so does every bar: a quarter filled shows its fill at the
// right end and its track at the left.
TEST(BarPixelsTest, ABarFillsFromTheRight) {
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::Stage stage{loop, 400, 40};
  const platform::Color fill = platform::Color::rgb(0xff0000);
  art::progressBar(stage.root(), "bar", {0, 0, 400, 40}, fill).setFraction(0.25);
  auto surface = platform::Renderer().render(stage);
  ASSERT_TRUE(surface.ok());
  auto pixel = [&](int x) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(surface.value()->data() +
                                                             20 * surface.value()->stride());
    return row[x] & 0xffffffu;
  };
  EXPECT_EQ(pixel(390), 0xff0000u);  // inside the filled quarter, at the right
  EXPECT_EQ(pixel(310), 0xff0000u);
  EXPECT_NE(pixel(290), 0xff0000u);  // past it
  EXPECT_NE(pixel(10), 0xff0000u);
  // Its box is where it was laid out, for the pointer as for the eye.
  auto* bar = stage.root().find("bar");
  EXPECT_EQ(stage.root().hitTest({10, 20}), bar);
  EXPECT_EQ(stage.root().hitTest({390, 20}), bar);
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

struct PressCase {
  const char* name;
  const char* label;    // the screen the control is on
  const char* control;  // pressed at its centre, or `upper` of its height from its top
  double upper = 0.5;
  bool lessonReady = false;
};

void PrintTo(const PressCase& c, std::ostream* os) {
  *os << c.name;
}

class PressedLookTest : public ScreenPixelsTest, public ::testing::WithParamInterface<PressCase> {
 protected:
  void open(const PressCase& c) {
    if (c.lessonReady) {
      ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/olum/f3"));
    }
    if (std::string(c.label) != "loader") {
      app.shell->tarnsationfxto(c.label);
      return;
    }
    ASSERT_NO_FATAL_FAILURE(openExplanation());
  }
  // The pixels of `box` on the stage, as drawn now.
  std::vector<std::uint32_t> pixelsOf(const platform::Rect& box) {
    std::vector<std::uint32_t> pixels;
    auto surface = keeping.render(app.stage);
    EXPECT_TRUE(surface.ok());
    if (!surface.ok()) return pixels;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
      for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
        pixels.push_back(surface.value()->pixel(x, y));
    return pixels;
  }
};

// Whatever a pupil taps answers the finger: while it is held, most of the control is drawn
// otherwise, and once the press ends it is drawn as before.
TEST_P(PressedLookTest, TheControlLooksPressedWhileHeld) {
  const PressCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open(c));
  auto* control = app.stage.findVisible(c.control);
  ASSERT_NE(control, nullptr) << c.control;
  const platform::Rect& b = control->bounds();
  const platform::Point at = control->localToGlobal({b.x + b.width / 2, b.y + b.height * c.upper});
  const platform::Point corner = control->localToGlobal({b.x, b.y});
  const platform::Rect box{corner.x, corner.y, b.width, b.height};
  const auto released = pixelsOf(box);
  app.stage.pointerDown(at);
  const auto held = pixelsOf(box);
  ASSERT_EQ(held.size(), released.size());
  std::size_t changed = 0;
  for (std::size_t i = 0; i < held.size(); ++i) changed += held[i] != released[i];
  EXPECT_GT(changed, held.size() / 4) << c.control << " held at " << at.x << "," << at.y;
  app.stage.pointerCancel();
  EXPECT_EQ(pixelsOf(box), released) << c.control;
}

INSTANTIATE_TEST_SUITE_P(Controls, PressedLookTest,
                         ::testing::Values(PressCase{"planet", "maina", "PLANET1"},
                                           PressCase{"arrow", "maina", "menu_next"},
                                           PressCase{"link", "maina", "helpbt"},
                                           PressCase{"report_card", "maina", "karnameh"},
                                           PressCase{"tile", "PLANET5", "o_f3", 0.2},
                                           PressCase{"ready_tile", "PLANET5", "o_f3", 0.2, true},
                                           PressCase{"download", "PLANET5", "dl_613"},
                                           PressCase{"back", "PLANET5", "back"},
                                           PressCase{"lesson_item", "p5_3", "o_f3_a1"},
                                           PressCase{"report_subject", "karnameh", "k_olum_bt"},
                                           PressCase{"player_pause", "loader", "ps_bt"},
                                           PressCase{"player_play", "loader", "ply_bt"},
                                           PressCase{"player_toggle", "loader", "updnbt"}),
                         g6test::byName);

}  // namespace
}  // namespace grade6
