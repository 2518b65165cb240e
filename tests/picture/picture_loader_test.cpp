#include "platform/picture/picture_loader.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "platform/loop/event_loop.hpp"
#include "platform/storage/storage.hpp"
#include "tests/picture/picture_files.hpp"
#include "tests/support/loop_pump.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using g6test::PictureFormat;
using g6test::Rgba;
using platform::PictureLoad;
using platform::PictureResult;
using Clock = std::chrono::steady_clock;

constexpr auto kPrompt = std::chrono::seconds(2);
constexpr long kModestMemoryKb = 256 * 1024;

// The largest resident size of this process so far (ctest runs each test in a process of its own).
long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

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
                                  {100, 50, 25, 128}}),
    g6test::byName);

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

// Real pictures, decodable if a guard let them through: a few kilobytes of PNG that decode to
// gigabytes, a side past the renderer's, and each limit's edge (fixtures/make-pngs.py).
struct LimitCase {
  const char* file;
  bool loads;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.file;
}

class PictureLimitTest : public PictureLoaderTest,
                         public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PictureLimitTest, APicturePastTheLimitsFailsBeforeItIsDecoded) {
  const LimitCase& c = GetParam();
  long residentBefore = peakResidentKb();
  auto started = Clock::now();
  auto result = loadWhole(std::string(G6_PICTURE_FIXTURES "/") + c.file);
  ASSERT_TRUE(result);
  if (c.loads) {
    ASSERT_TRUE(result->ok()) << result->error();
    EXPECT_GT(result->value()->width, 4000);
    return;
  }
  EXPECT_LT(Clock::now() - started, kPrompt);
  EXPECT_LT(peakResidentKb() - residentBefore, kModestMemoryKb);
  ASSERT_FALSE(result->ok());
  EXPECT_EQ(result->error().rfind("picture: ", 0), 0u) << result->error();
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureLimitTest,
                         ::testing::Values(LimitCase{"huge-20000x20000.png", false},
                                           LimitCase{"wide-40000x8.png", false},
                                           LimitCase{"limit-4096x4096.png", true},
                                           LimitCase{"limit-4097x4096.png", false},
                                           LimitCase{"limit-32767x1.png", true},
                                           LimitCase{"limit-32768x1.png", false}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A load whose read never ends (a named pipe) dropped: the drop returns at once, the loop may go
// away, and the thread, let go afterwards, ends without touching it (ASan would see a post to
// the destroyed loop).
TEST_F(PictureLoaderTest, DroppingALoadNeverWaitsForItsThread) {
  int threadsBefore = g6test::threadCount();
  g6test::BlockedFile blocked(dir / "pipe.png", std::chrono::seconds(20));
  auto ownLoop = std::make_unique<platform::EventLoop>(clock);
  auto load = PictureLoad::start(*ownLoop, dir / "pipe.png", [&](PictureResult) { ++deliveries; });
  EXPECT_EQ(ownLoop->workInFlight(), 1);

  auto dropping = Clock::now();
  load.reset();
  EXPECT_LT(Clock::now() - dropping, kPrompt);
  EXPECT_EQ(ownLoop->workInFlight(), 0);
  ownLoop.reset();

  blocked.release();
  auto end = Clock::now() + std::chrono::seconds(10);
  while (g6test::threadCount() > threadsBefore + 1 && Clock::now() < end)  // the watchdog stays
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(g6test::threadCount(), threadsBefore + 1);
  EXPECT_EQ(deliveries, 0);
}

}  // namespace
