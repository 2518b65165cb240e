// Scaled pictures drawn in bands against the same pictures drawn in one go by the pixel
// library: every pixel the same, for the placements the app uses and those that fall back.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "platform/render/band_workers.hpp"
#include "platform/render/renderer.hpp"
#include "tests/render/pixel_fixtures.hpp"
#include "tests/support/row_names.hpp"

namespace platform {
namespace {

using g6test::samePixels;

std::shared_ptr<const Image> noise(int width, int height) {
  return g6test::noise(width, height, 12345);
}

struct Placement {
  const char* name;
  double x, y, scaleX, scaleY;
  double parentScale = 1;
  std::optional<Rect> window{};
  Point corner{};  // of the picture's bounds
};

// A row at one of the player's placements of a module.
Placement asThePlayer(const char* name,
                      const ModulePlacement& m = grade6::player_layout::kModulePlacement,
                      std::optional<Rect> window = {}, Point corner = {}) {
  return {name, m.x, m.y, m.scaleX, m.scaleY, 1, window, corner};
}

class ScaledPictureTest : public ::testing::TestWithParam<Placement> {
 protected:
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 400, 300};
};

TEST_P(ScaledPictureTest, BandsDrawWhatOneGoDraws) {
  const Placement& p = GetParam();
  auto* backdrop = stage.screen().make<DisplayObject>("backdrop");
  backdrop->setBounds({0, 0, 400, 300});
  backdrop->look().shape = Shape::Rect;
  backdrop->look().fill = Color{0xff3a78c8};
  auto* parent = stage.screen().make<Container>("parent");
  parent->setScale(p.parentScale, p.parentScale);
  if (p.window) parent->setWindow(*p.window);
  auto* picture = parent->make<Picture>("animation", noise(300, 220));
  picture->setPosition(p.x, p.y);
  picture->setScale(p.scaleX, p.scaleY);
  picture->setBounds({p.corner.x, p.corner.y, 300, 220});

  auto banded = Renderer().render(stage);
  auto oneGo =
      Renderer(Renderer::kDefaultBackground, {}, Renderer::ScaledPictures::InOneGo).render(stage);
  ASSERT_TRUE(banded.ok() && oneGo.ok());
  EXPECT_TRUE(samePixels(*banded.value(), *oneGo.value()));
}

INSTANTIATE_TEST_SUITE_P(
    Placements, ScaledPictureTest,
    ::testing::Values(asThePlayer("player"),
                      asThePlayer("narrowed_and_cut_off",
                                  grade6::player_layout::kNarrowModulePlacement),
                      Placement{"cut_off_above_and_left", -30, -40, 1.5, 1.5},
                      Placement{"shrunk", 10, 10, 0.8, 0.8}, Placement{"stretched", 0, 20, 2, 1.25},
                      Placement{"scaled_by_its_parent", 10, 0, 0.6, 0.6, 2},
                      Placement{"between_pixels", 20.5, 3.3, 1.2, 1.2},
                      Placement{"shrunk_a_lot", 10, 10, 0.6, 0.6},
                      Placement{"unscaled", 7, 9, 1, 1}, Placement{"flipped", 390, 10, -1.2, 1.2},
                      asThePlayer("in_a_window_that_holds_it",
                                  grade6::player_layout::kModulePlacement, Rect{0, 0, 400, 300}),
                      asThePlayer("in_a_window_that_cuts_it",
                                  grade6::player_layout::kModulePlacement, Rect{0, 0, 300, 200}),
                      asThePlayer("bounds_not_at_the_origin",
                                  grade6::player_layout::kModulePlacement, {}, {5, -10}),
                      Placement{"far_beyond_the_stage", -1e20, -1e20, 1e18, 1e18}),
    g6test::byName);

// An animation redraws part of its picture from frame to frame: a renderer that keeps what it
// resampled draws every frame as a fresh one does, resampling only the bands that changed.
TEST(ScaledPictureCacheTest, KeptBandsDrawWhatAFreshDrawDraws) {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 400, 300};
  auto image = std::const_pointer_cast<Image>(noise(300, 220));
  auto* picture = stage.screen().make<Picture>("animation", image);
  grade6::player_layout::kModulePlacement.applyTo(*picture);
  Renderer keeping;
  auto expectFresh = [&](const char* step) {
    SCOPED_TRACE(step);
    auto kept = keeping.render(stage);
    auto fresh =
        Renderer(Renderer::kDefaultBackground, {}, Renderer::ScaledPictures::InOneGo).render(stage);
    ASSERT_TRUE(kept.ok() && fresh.ok());
    EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
  };
  expectFresh("first frame");
  const ScaledPictureCache& cache = keeping.scaledPicture();
  EXPECT_EQ(cache.resampled, cache.bands);

  expectFresh("unchanged");
  EXPECT_EQ(cache.resampled, 0);

  // Rows 100 to 104 of the picture: under a scale of 1.2, rows 120 to 126 of the stage.
  for (int y = 100; y < 105; ++y)
    for (int x = 0; x < 300; ++x) image->pixels[y * 300 + x] ^= 0x00ffffff;
  expectFresh("five rows changed");
  EXPECT_GT(cache.resampled, 0);
  if (cache.bands > 1) EXPECT_LT(cache.resampled, cache.bands / 4);

  // One pixel on the first row and one on the last.
  image->pixels[0] = 0xff00ff00;
  image->pixels[300 * 220 - 1] = 0xffff0000;
  expectFresh("first and last rows changed");

  picture->setPosition(grade6::player_layout::kModuleX + 1, grade6::player_layout::kModuleY);
  expectFresh("moved");
  EXPECT_EQ(cache.resampled, cache.bands);
}

// Over a backdrop of one colour that covers the stage, the kept bands hold the picture over
// that colour: another colour, or a backdrop that no longer covers everything, is not served
// the old bands.
TEST(ScaledPictureCacheTest, KeptBandsOverABackdropFollowItsColour) {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 400, 300};
  auto* backdrop = stage.screen().make<DisplayObject>("backdrop");
  backdrop->setBounds({0, 0, 400, 300});
  backdrop->look().shape = Shape::Rect;
  backdrop->look().fill = Color{0xff000000};
  auto* picture = stage.screen().make<Picture>("animation", noise(300, 220));
  grade6::player_layout::kModulePlacement.applyTo(*picture);
  Renderer keeping;
  const ScaledPictureCache& cache = keeping.scaledPicture();
  auto expectFresh = [&](const char* step, bool resampled) {
    SCOPED_TRACE(step);
    auto kept = keeping.render(stage);
    auto fresh =
        Renderer(Renderer::kDefaultBackground, {}, Renderer::ScaledPictures::InOneGo).render(stage);
    ASSERT_TRUE(kept.ok() && fresh.ok());
    EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
    EXPECT_EQ(cache.resampled, resampled ? cache.bands : 0);
  };
  expectFresh("first frame", true);
  expectFresh("unchanged", false);
  backdrop->look().fill = Color{0xff24335e};
  expectFresh("another colour", true);
  expectFresh("another colour, unchanged", false);
  backdrop->setBounds({0, 0, 400, 299});
  expectFresh("not covering the last row", true);
  backdrop->look().fill = Color{0xf024335e};
  backdrop->setBounds({0, 0, 400, 300});
  expectFresh("see-through", false);
  backdrop->hide();
  expectFresh("none: the background", true);
}

TEST(BandWorkersTest, EveryBandRunsOnceAndIsDoneOnReturn) {
  for (int threads : {0, 1, 3}) {
    BandWorkers workers(threads);
    for (int bands : {1, 2, 5, 32}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(bands) + " bands");
      for (int run = 0; run < 200; ++run) {
        std::vector<std::atomic<int>> calls(bands);
        workers.run(bands, [&](int band) { ++calls[band]; });
        for (const auto& c : calls) ASSERT_EQ(c.load(), 1);
      }
    }
  }
}

}  // namespace
}  // namespace platform
