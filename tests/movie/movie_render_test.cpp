// The module's animation as the renderer draws it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lessons/player_layout.hpp"
#include "movie_fixture.hpp"
#include "platform/display/controls.hpp"
#include "platform/render/renderer.hpp"

namespace g6test {
namespace {

constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kRed = 0xffff0000;
constexpr std::uint32_t kBlue = 0xff0000ff;

class MovieRenderTest : public MovieTest {
 protected:
  std::uint32_t pixel(int x, int y) {
    auto surface = platform::Renderer().render(stage);
    EXPECT_TRUE(surface.ok());
    return surface.ok() ? surface.value()->pixel(x, y) : 0;
  }
};

TEST_F(MovieRenderTest, AnimationIsDrawnAtTheCurrentFrameUnderThePlacement) {
  // 100 x 100 units: red all over, and blue over the left half from frame 6 on.
  Json doc = {{"movie", 1},
              {"width", 100},
              {"height", 100},
              {"frames", 50},
              {"animation", lottie(10, 100, 6)}};
  grade6::player_layout::kModulePlacement.applyTo(*layer);
  loadReady(doc.dump());
  ASSERT_EQ(layer->frameCount(), 10);

  // The red square covers x 20..140 and y 0..120 of the stage.
  EXPECT_EQ(pixel(30, 60), kRed);
  EXPECT_EQ(pixel(135, 115), kRed);
  EXPECT_EQ(pixel(15, 60), kWhite);
  EXPECT_EQ(pixel(145, 60), kWhite);
  EXPECT_EQ(pixel(60, 125), kWhite);

  layer->go(6);
  EXPECT_EQ(pixel(30, 60), kBlue);
  EXPECT_EQ(pixel(100, 60), kRed);

  layer->go(5);
  EXPECT_EQ(pixel(30, 60), kRed);
  tick(2);  // the tick that reports frame 5, then frame 6
  EXPECT_EQ(layer->frame(), 6);
  EXPECT_EQ(pixel(30, 60), kBlue);
}

TEST_F(MovieRenderTest, ScriptButtonsAreDrawnAboveTheAnimation) {
  Json doc = {{"movie", 1},
              {"width", 100},
              {"height", 100},
              {"animation", lottie(10)},
              {"script", "movie.button('b', 10, 10, 40, 40, '')"}};
  loadReady(doc.dump());
  EXPECT_EQ(pixel(30, 30), 0xfff0f0f0);
  EXPECT_EQ(pixel(70, 70), kRed);
}

TEST_F(MovieRenderTest, UnloadedLayerDrawsNothing) {
  Json doc = {{"movie", 1}, {"width", 100}, {"height", 100}, {"animation", lottie(10)}};
  loadReady(doc.dump());
  ASSERT_EQ(pixel(50, 50), kRed);
  layer->unload();
  stage.collect();
  EXPECT_EQ(pixel(50, 50), kWhite);
}

}  // namespace
}  // namespace g6test

namespace g6test {
namespace {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(MovieRenderTest, AnimationWrittenByAnotherToolPlaysAndDraws) {
  Json animation = Json::parse(readFile(std::filesystem::path(G6_MOVIE_TEST_DATA) / "ball.json"));
  Json doc = {{"movie", 1}, {"width", 480}, {"height", 270}, {"animation", animation}};
  loadReady(doc.dump());
  ASSERT_TRUE(layer->ready()) << (log.lines().empty() ? "" : log.lines()[0]);
  EXPECT_EQ(layer->frameCount(), 25);
  for (int frame : {1, 13, 25}) {
    layer->go(frame);
    auto surface = platform::Renderer().render(stage);
    ASSERT_TRUE(surface.ok());
    int ink = 0;
    for (int y = 0; y < 270; y += 5)
      for (int x = 0; x < 480; x += 5) ink += surface.value()->pixel(x, y) != kWhite;
    EXPECT_GT(ink, 0) << "frame " << frame;
  }
}

}  // namespace
}  // namespace g6test
