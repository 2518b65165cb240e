#include "platform/picture/picture_loader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/loop/event_loop.hpp"
#include "platform/storage/storage.hpp"
#include "tests/picture/picture_files.hpp"
#include "tests/support/loop_pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using g6test::PictureFormat;
using g6test::Rgba;
using platform::PictureLoad;
using platform::PictureResult;

class PictureLoaderTest : public ::testing::Test {
 protected:
  // Loads `file` and delivers until its result has run; counts the deliveries.
  std::optional<PictureResult> loadWhole(const std::filesystem::path& file) {
    std::optional<PictureResult> result;
    auto load = PictureLoad::start(loop, file, [&](PictureResult r) {
      ++deliveries;
      result.emplace(std::move(r));
    });
    EXPECT_EQ(loop.workInFlight(), 1);
    EXPECT_TRUE(g6test::deliverUntilQuiet(loop));
    EXPECT_TRUE(load->finished());
    EXPECT_EQ(deliveries, 1);
    return result;
  }

  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  g6test::TempDir dir;
  int deliveries = 0;
};

struct PictureCase {
  const char* name;
  PictureFormat format;
  Rgba written;
  Rgba premultiplied;  // what the renderer gets
};

void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodedPictureTest : public PictureLoaderTest,
                           public ::testing::WithParamInterface<PictureCase> {};

TEST_P(DecodedPictureTest, ArrivesOnTheLoopAtItsOwnSizeInPremultipliedArgb) {
  const PictureCase& c = GetParam();
  auto file = dir / "picture";
  g6test::writePicture(file, c.format, 30, 20, c.written);
  auto result = loadWhole(file);
  ASSERT_TRUE(result && result->ok()) << (result ? result->error() : "no result");
  const platform::Image& image = *result->value();
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(image.height, 20);
  ASSERT_EQ(image.pixels.size(), 600u);
  EXPECT_TRUE(g6test::pixelNear(image, 0, 0, c.premultiplied));
  EXPECT_TRUE(g6test::pixelNear(image, 29, 19, c.premultiplied));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodedPictureTest,
    ::testing::Values(PictureCase{"jpeg", PictureFormat::Jpeg, {200, 40, 90}, {200, 40, 90}},
                      PictureCase{"png", PictureFormat::Png, {10, 120, 240}, {10, 120, 240}},
                      // Half transparent: every colour channel scaled by the alpha.
                      PictureCase{"png_translucent",
                                  PictureFormat::Png,
                                  {200, 100, 50, 128},
                                  {100, 50, 25, 128}}));

// Written by cjpeg, not SDL2_image (fixtures/make.sh).
TEST_F(PictureLoaderTest, AJpegOfAnotherWriterDecodes) {
  auto result = loadWhole(G6_PICTURE_FIXTURES "/green-24x16.jpg");
  ASSERT_TRUE(result && result->ok()) << (result ? result->error() : "no result");
  const platform::Image& image = *result->value();
  EXPECT_EQ(image.width, 24);
  EXPECT_EQ(image.height, 16);
  EXPECT_TRUE(g6test::pixelNear(image, 12, 8, {20, 160, 90}));
}

TEST_F(PictureLoaderTest, WhatIsNoPictureIsAFailure) {
  ASSERT_TRUE(
      platform::writeWholeFile(dir / "garbage", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'g'}));
  ASSERT_TRUE(platform::writeWholeFile(dir / "empty", {}));
  g6test::writePicture(dir / "whole.jpg", PictureFormat::Jpeg, 64, 64, {1, 2, 3});
  auto whole = platform::readWholeFile(dir / "whole.jpg");
  ASSERT_TRUE(whole);
  whole->resize(40);  // the headers only
  ASSERT_TRUE(platform::writeWholeFile(dir / "cut", *whole));
  std::filesystem::create_directory(dir / "folder");
  for (const char* name : {"missing", "garbage", "empty", "cut", "folder"}) {
    deliveries = 0;
    auto result = loadWhole(dir / name);
    ASSERT_TRUE(result) << name;
    EXPECT_FALSE(result->ok()) << name;
  }
}

TEST_F(PictureLoaderTest, DroppingTheLoadCancelsItsDelivery) {
  g6test::writePicture(dir / "p.png", PictureFormat::Png, 8, 8, {1, 2, 3});
  auto load = PictureLoad::start(loop, dir / "p.png", [&](PictureResult) { ++deliveries; });
  load.reset();
  EXPECT_EQ(loop.workInFlight(), 0);
  g6test::deliverFor(loop, std::chrono::milliseconds(100));
  EXPECT_EQ(deliveries, 0);
  EXPECT_EQ(loop.workInFlight(), 0);
}

TEST_F(PictureLoaderTest, TheResultHandlerMayDropItsOwnLoad) {
  g6test::writePicture(dir / "p.png", PictureFormat::Png, 8, 8, {1, 2, 3});
  std::unique_ptr<PictureLoad> load;
  load = PictureLoad::start(loop, dir / "p.png", [&](PictureResult result) {
    EXPECT_TRUE(result.ok());
    ++deliveries;
    load.reset();
  });
  ASSERT_TRUE(g6test::deliverUntilQuiet(loop));
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(load, nullptr);
}

}  // namespace
