// The encouragement's cheer stays readable: no star of its animation ever passes behind the
// cheer's text, in any of its frames.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "platform/movie/vector_animation.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6::tools {
namespace {

// The cheer is a label centred at (400, 200) of the 800 x 600 module, in the player's 24-unit
// type: the widest cheer inks 87 x 24 of a 37-unit line. The box holds it with room to spare.
constexpr int kTextLeft = 340, kTextTop = 176, kTextRight = 460, kTextBottom = 224;

bool drawsAStar(const nlohmann::json& shapes) {
  for (const auto& shape : shapes) {
    if (shape.value("ty", "") == "sr") return true;
    if (shape.contains("it") && drawsAStar(shape["it"])) return true;
  }
  return false;
}

// Every frame of `animation`, drawn into a buffer of the module's size.
std::vector<std::vector<std::uint32_t>> framesOf(const nlohmann::json& animation) {
  auto made = platform::VectorAnimation::create(animation.dump(), 800, 600);
  EXPECT_TRUE(made) << made.error();
  std::vector<std::vector<std::uint32_t>> frames;
  if (!made) return frames;
  for (int frame = 1; frame <= made.value()->frameCount(); ++frame) {
    made.value()->render(frame);
    const platform::Image& image = *made.value()->image();
    std::vector<std::uint32_t> box;
    for (int y = kTextTop; y < kTextBottom; ++y)
      for (int x = kTextLeft; x < kTextRight; ++x) box.push_back(image.pixels[y * image.width + x]);
    frames.push_back(std::move(box));
  }
  return frames;
}

TEST(EncouragementArtTest, NoStarPassesBehindTheCheer) {
  for (int n = 1; n <= 19; ++n) {
    SCOPED_TRACE("t" + std::to_string(n));
    const auto document = nlohmann::json::parse(encouragementDocument(n));
    const nlohmann::json& animation = document["animation"];
    nlohmann::json starless = animation;
    starless["layers"] = nlohmann::json::array();
    int stars = 0;
    for (const auto& layer : animation["layers"])
      if (drawsAStar(layer.value("shapes", nlohmann::json::array())))
        ++stars;
      else
        starless["layers"].push_back(layer);
    ASSERT_GT(stars, 0);
    // Under the cheer, each frame is what it would be with no star at all.
    const auto drawn = framesOf(animation), bare = framesOf(starless);
    ASSERT_EQ(drawn.size(), bare.size());
    for (std::size_t frame = 0; frame < drawn.size(); ++frame)
      EXPECT_EQ(drawn[frame], bare[frame]) << "frame " << frame + 1;
  }
}

}  // namespace
}  // namespace grade6::tools
