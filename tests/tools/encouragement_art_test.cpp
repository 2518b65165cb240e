// The encouragement's cheer stays readable: it stands on a card of its own, and no star of its
// animation ever passes behind its text, in any frame. (The animation's keys keep their order:
// the vector library reads a shape's type before the rest.)

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/movie/vector_animation.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6::tools {
namespace {

// The cheer is a label centred at (400, 100) of the 800 x 200 band, in the player's 24-unit
// type: the widest cheer inks 87 x 24 of a 37-unit line. The box holds it with room to spare.
constexpr int kWidth = 800, kHeight = 200;
constexpr int kTextLeft = 340, kTextTop = 76, kTextRight = 460, kTextBottom = 124;

bool drawsAStar(const nlohmann::ordered_json& shapes) {
  for (const auto& shape : shapes) {
    if (shape.value("ty", "") == "sr") return true;
    if (shape.contains("it") && drawsAStar(shape["it"])) return true;
  }
  return false;
}

// Every frame of `animation`, drawn into a buffer of the module's size.
std::vector<std::vector<std::uint32_t>> framesOf(const nlohmann::ordered_json& animation) {
  auto made = platform::VectorAnimation::create(animation.dump(), kWidth, kHeight);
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
    const auto document = nlohmann::ordered_json::parse(encouragementDocument(n));
    ASSERT_EQ(document["width"], kWidth);
    ASSERT_EQ(document["height"], kHeight);
    ASSERT_NE(document["script"].get<std::string>().find("400, 100"), std::string::npos);
    const nlohmann::ordered_json& animation = document["animation"];
    nlohmann::ordered_json starless = animation;
    starless["layers"] = nlohmann::ordered_json::array();
    int stars = 0;
    for (const auto& layer : animation["layers"])
      if (drawsAStar(layer.value("shapes", nlohmann::ordered_json::array())))
        ++stars;
      else
        starless["layers"].push_back(layer);
    ASSERT_GT(stars, 0);
    // Under the cheer, each frame is what it would be with no star at all.
    const auto drawn = framesOf(animation), bare = framesOf(starless);
    ASSERT_EQ(drawn.size(), bare.size());
    // By the last frame the card stands under the whole cheer.
    ASSERT_FALSE(bare.empty());
    EXPECT_EQ(std::count(bare.back().begin(), bare.back().end(), 0u), 0);
    for (std::size_t frame = 0; frame < drawn.size(); ++frame)
      EXPECT_EQ(drawn[frame], bare[frame]) << "frame " << frame + 1;
  }
}

}  // namespace
}  // namespace grade6::tools
