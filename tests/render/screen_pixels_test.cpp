// The app's busiest screens drawn frame after frame by one renderer, which keeps its captions'
// layouts and draws scaled pictures in bands, against the same frames laid out afresh and drawn
// in one go: every pixel the same.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "art/art_kit.hpp"
#include "lessons/module_player.hpp"
#include "platform/render/renderer.hpp"
#include "tests/app/app_harness.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6 {
namespace {

bool samePixels(const platform::Surface& a, const platform::Surface& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.stride() != b.stride()) return false;
  return std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.stride()) * a.height()) == 0;
}

class ScreenPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.startToMainMenu();
    ASSERT_EQ(app.label(), "maina");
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
  const std::string path = "orvin/grd06/olum/f3/o_f3_a1";
  const std::string document = tools::movieDocument({"o_f3_a1", tools::ModuleKind::Unscored});
  ASSERT_TRUE(
      app.storage.writeFile(path + ".movie", platform::Bytes(document.begin(), document.end())));
  app.shell->tarnsationfxto("p5_3");
  app.shell->player().openModule(path, "", true);
  app.loop.advance(0);
  ASSERT_EQ(app.label(), "loader");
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
