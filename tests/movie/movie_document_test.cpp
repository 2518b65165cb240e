// The pictures an animation embeds: their sizes are read from their headers before the vector
// library, which decodes every one in full at load, sees them.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>

#include "movie_fixture.hpp"
#include "platform/movie/movie_document.hpp"
#include "tests/support/row_names.hpp"

namespace g6test {
namespace {

using platform::MovieDocument;
using platform::MovieLayer;

std::string base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? std::uint8_t(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      text += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

std::string bigEndian(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// The header of a PNG and nothing after it: enough for the size, and the vector library's
// decoder gives up on it at once.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(width, 4) +
         bigEndian(height, 4) + std::string("\x08\x06\0\0\0", 5) + bigEndian(0, 4);
}

// A JPEG's start and frame header only.
std::string jpegHeader(std::uint32_t width, std::uint32_t height) {
  return std::string("\xff\xd8\xff\xc0", 4) + bigEndian(17, 2) + "\x08" + bigEndian(height, 2) +
         bigEndian(width, 2) + std::string("\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 10);
}

std::string dataAddress(const std::string& picture) {
  return "data:image/png;base64," + base64(picture);
}

std::string moduleWithImages(const std::vector<std::string>& addresses) {
  Json animation = lottie(10);
  animation["assets"] = Json::array();
  int id = 0;
  for (const auto& address : addresses)
    animation["assets"].push_back({{"id", "image_" + std::to_string(id++)},
                                   {"w", 10},
                                   {"h", 10},
                                   {"u", ""},
                                   {"e", 1},
                                   {"p", address}});
  Json doc = {{"movie", 1}, {"width", 800}, {"height", 600}, {"animation", animation}};
  return doc.dump();
}

struct ImageCase {
  const char* name;
  std::vector<std::string> addresses;
  const char* refusal;  // null: not refused for its pictures
};

void PrintTo(const ImageCase& c, std::ostream* os) {
  *os << c.name;
}

class EmbeddedImageTest : public MovieTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(EmbeddedImageTest, APicturePastTheLimitsAloneOrTogetherRefusesTheModule) {
  const ImageCase& c = GetParam();
  layer->load(moduleWithImages(c.addresses), "pictures");
  loop.advance(0);
  if (!c.refusal) {
    EXPECT_EQ(layer->state(), MovieLayer::State::Ready);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    return;
  }
  EXPECT_EQ(layer->state(), MovieLayer::State::Empty);
  EXPECT_EQ(readyNotices, 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], std::string("Movie module pictures not loaded: ") + c.refusal);
}

static_assert(MovieDocument::kMaxImageSide == 4096);
static_assert(MovieDocument::kMaxImagePixels == 4096 * 2048);
static_assert(MovieDocument::kMaxImagePixelsTotal == 4096 * 4096);

INSTANTIATE_TEST_SUITE_P(
    Pictures, EmbeddedImageTest,
    ::testing::Values(
        ImageCase{"small", {dataAddress(pngHeader(16, 16))}, nullptr},
        ImageCase{"side_at_the_limit", {dataAddress(pngHeader(4096, 1))}, nullptr},
        ImageCase{"too_wide",
                  {dataAddress(pngHeader(4097, 1))},
                  "an image of the animation is 4097x1, past 4096 a side"},
        ImageCase{"too_tall",
                  {dataAddress(pngHeader(1, 4097))},
                  "an image of the animation is 1x4097, past 4096 a side"},
        ImageCase{"jpeg_too_wide",
                  {dataAddress(jpegHeader(5000, 8))},
                  "an image of the animation is 5000x8, past 4096 a side"},
        ImageCase{"pixels_at_the_limit", {dataAddress(pngHeader(4096, 2048))}, nullptr},
        ImageCase{"too_many_pixels",
                  {dataAddress(pngHeader(4096, 2049))},
                  "an image of the animation is 4096x2049, past 8388608 pixels"},
        ImageCase{"together_at_the_limit",
                  {dataAddress(pngHeader(4096, 2048)), dataAddress(pngHeader(2048, 4096))},
                  nullptr},
        ImageCase{"too_many_pixels_together",
                  {dataAddress(pngHeader(4096, 2048)), dataAddress(pngHeader(16, 16)),
                   dataAddress(pngHeader(2048, 4096))},
                  "the images of the animation are past 16777216 pixels in all"},
        ImageCase{"no_picture",
                  {dataAddress(std::string("GIF89a\x10\x00\x10\x00", 10))},
                  "an image of the animation cannot be read: not a PNG or JPEG picture"},
        // The signature whole, then a space: no base64, although every group has four characters.
        ImageCase{"not_base64",
                  {"data:image/png;base64,iVBORw0K GgoAAAANSUhEUgA"},
                  "an image of the animation is not base64"},
        ImageCase{"a_stray_character_at_the_end",
                  {dataAddress(pngHeader(16, 16)) + "A"},
                  "an image of the animation is not base64"},
        ImageCase{"no_comma", {"data:image/png"}, "an image of the animation is not base64"}),
    byName);

long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The module of 65 KB that took 3 GB and seconds on the loop (fuzz-regressions/).
TEST_F(MovieTest, AHugeEmbeddedPictureLoadsAsNothingAtOnce) {
  std::ifstream in(G6_MOVIE_FUZZ_REGRESSIONS "/embedded_picture.movie", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 60'000u);
  long residentBefore = peakResidentKb();
  auto started = std::chrono::steady_clock::now();
  layer->load(bytes, "huge");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_LT(peakResidentKb() - residentBefore, 256 * 1024);
  loop.advance(0);
  EXPECT_EQ(layer->state(), MovieLayer::State::Empty);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0],
            "Movie module huge not loaded: an image of the animation is 20000x20000, past 4096 a "
            "side");
}

}  // namespace
}  // namespace g6test
