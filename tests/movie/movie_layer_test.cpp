// The module layer's loading and main timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movie_fixture.hpp"
#include "tests/support/row_names.hpp"

namespace g6test {
namespace {

using platform::MovieLayer;

// on_frame reports every frame the timeline enters.
const std::string kReportFrames = "function on_frame(n) app.evaluate(n) end";

TEST_F(MovieTest, ReadyNoticeComesOnALaterEventNotInsideLoad) {
  std::string text = module(5);
  std::vector<std::uint8_t> bytes(text.begin(), text.end());  // as read from storage
  layer->load(bytes, "m");
  bytes.clear();  // the layer keeps what it needs
  EXPECT_EQ(readyNotices, 0);
  EXPECT_EQ(layer->state(), MovieLayer::State::Loading);
  EXPECT_EQ(layer->frame(), 0);

  loop.advance(0);
  EXPECT_EQ(readyNotices, 1);
  EXPECT_TRUE(layer->ready());
  EXPECT_EQ(layer->frame(), 1);
  EXPECT_EQ(layer->frameCount(), 5);
  EXPECT_TRUE(layer->playing());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(MovieTest, EveryFrameShowsForOneTickAndTheTimelineStopsAtItsLast) {
  loadReady(module(3, kReportFrames));
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    tick();
    seen.push_back(layer->frame());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 3, 3}));
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2, 3}));
  EXPECT_FALSE(layer->playing());
}

TEST_F(MovieTest, OneFrameModuleStopsAtOnce) {
  loadReady(module(1));
  tick();
  EXPECT_EQ(layer->frame(), 1);
  EXPECT_FALSE(layer->playing());
}

TEST_F(MovieTest, StopHoldsPlayResumesGoPlaysOnFromTheFrame) {
  loadReady(module(100, kReportFrames));
  tick(3);
  ASSERT_EQ(layer->frame(), 3);

  layer->stop();
  tick(5);
  EXPECT_EQ(layer->frame(), 3);
  layer->play();
  tick();
  EXPECT_EQ(layer->frame(), 4);

  layer->stop();
  layer->go(50);  // from stopped too
  EXPECT_EQ(layer->frame(), 50);
  EXPECT_TRUE(layer->playing());
  tick(2);
  EXPECT_EQ(layer->frame(), 51);
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2, 3, 4, 50, 51}));

  layer->go(0);
  EXPECT_EQ(layer->frame(), 1);
  layer->go(1000);
  EXPECT_EQ(layer->frame(), 100);
}

TEST_F(MovieTest, TimelineCallsBeforeReadyDoNothing) {
  layer->load(module(10), "m");
  layer->go(5);
  layer->stop();
  loop.advance(0);
  EXPECT_EQ(layer->frame(), 1);
  EXPECT_TRUE(layer->playing());
}

TEST_F(MovieTest, ALaterLoadReplacesTheEarlierOneAndUnloadCancelsTheReadyNotice) {
  layer->load(module(10), "first");
  layer->load(module(20), "second");
  loop.advance(0);
  EXPECT_EQ(readyNotices, 1);
  EXPECT_EQ(layer->frameCount(), 20);
  EXPECT_EQ(layer->moduleName(), "second");

  layer->load(module(30), "third");
  layer->unload();
  tick(3);
  EXPECT_EQ(readyNotices, 1);
  EXPECT_EQ(layer->state(), MovieLayer::State::Empty);
  EXPECT_EQ(loop.frameTicked().size(), 0u);

  loadReady(module(40));
  EXPECT_EQ(readyNotices, 2);
  EXPECT_EQ(layer->frameCount(), 40);
  EXPECT_EQ(loop.frameTicked().size(), 1u);  // one subscription, however often it was reused
}

struct BadDocument {
  const char* name;
  std::string bytes;
  const char* why;
};

std::ostream& operator<<(std::ostream& out, const BadDocument& d) {
  return out << d.name;
}

Json goodDocument() {
  return {{"movie", 1}, {"width", 800}, {"height", 600}, {"frames", 10}};
}

std::string with(const char* key, Json value) {
  Json doc = goodDocument();
  doc[key] = std::move(value);
  return doc.dump();
}

std::string without(const char* key) {
  Json doc = goodDocument();
  doc.erase(key);
  return doc.dump();
}

// An image asset marked embedded ("e": 1, or `embedded` as given; none: left out).
Json withAsset(Json animation, const char* folder, const char* path, Json embedded = 1) {
  Json asset = {{"id", "image_0"}, {"w", 10}, {"h", 10}, {"u", folder}, {"p", path}};
  if (!embedded.is_null()) asset["e"] = std::move(embedded);
  animation["assets"] = Json::array({asset});
  return animation;
}

std::string nested(int depth) {
  return "{\"movie\":1,\"width\":8,\"height\":6,\"frames\":1,\"extra\":" + std::string(depth, '[') +
         std::string(depth, ']') + "}";
}

class BadDocumentTest : public MovieTest, public ::testing::WithParamInterface<BadDocument> {};

TEST_P(BadDocumentTest, LoadsAsNothingWithOneLogLineAndTheLayerGoesOn) {
  layer->load(GetParam().bytes, "bad");
  EXPECT_EQ(layer->state(), MovieLayer::State::Empty);
  tick(2);
  EXPECT_EQ(readyNotices, 0);
  EXPECT_TRUE(layer->children().empty());
  EXPECT_EQ(loop.frameTicked().size(), 0u);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], std::string("Movie module bad not loaded: ") + GetParam().why);

  loadReady(module(7));
  EXPECT_EQ(readyNotices, 1);
  EXPECT_EQ(layer->frameCount(), 7);
}

Json noFrames() {
  Json animation = lottie(10);
  animation["op"] = 0;
  animation["layers"] = Json::array();
  return animation;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, BadDocumentTest,
    ::testing::Values(
        BadDocument{"Empty", "", "not JSON"},
        BadDocument{"BrokenJson", "{\"movie\": 1,", "not JSON"},
        BadDocument{"TrailingGarbage", goodDocument().dump() + "x", "not JSON"},
        BadDocument{"NotAnObject", "[1, 2]", "not a movie document"},
        BadDocument{"NoVersion", without("movie"), "not a movie document"},
        BadDocument{"VersionTwo", with("movie", 2), "unsupported movie version"},
        BadDocument{"VersionAsText", with("movie", "1"), "unsupported movie version"},
        BadDocument{"NoWidth", without("width"), "bad width or height"},
        BadDocument{"ZeroHeight", with("height", 0), "bad width or height"},
        BadDocument{"HugeWidth", with("width", 5000), "bad width or height"},
        BadDocument{"ZeroFrames", with("frames", 0), "bad frame count"},
        BadDocument{"FractionalFrames", with("frames", 2.5), "bad frame count"},
        BadDocument{"TooManyFrames", with("frames", 2'000'000), "bad frame count"},
        BadDocument{"NoFramesNoAnimation", without("frames"), "no frame count"},
        BadDocument{"AnimationNotAnObject", with("animation", "lottie"),
                    "the animation is not a Lottie object"},
        BadDocument{"BrokenAnimation", with("animation", {{"layers", 3}}),
                    "the animation cannot be played"},
        BadDocument{"AnimationWithoutFrames", with("animation", noFrames()),
                    "the animation has no frames"},
        BadDocument{"AnimationWithTooManyFrames", with("animation", lottie(2'000'000)),
                    "the animation has too many frames"},
        BadDocument{"AnimationNamingAFile",
                    with("animation", withAsset(lottie(10), "/etc/", "passwd")),
                    "the animation names an image outside itself"},
        // A file name with "data:" inside it is still a file the module chose.
        BadDocument{"AnimationNamingAFileWithDataInItsName",
                    with("animation", withAsset(lottie(10), "", "pic-data:.png")),
                    "the animation names an image outside itself"},
        // Not marked embedded, a "data:" address is opened as a file name.
        BadDocument{"AnimationNamingADataFile",
                    with("animation", withAsset(lottie(10), "/tmp/", "data:x.png", nullptr)),
                    "the animation names an image outside itself"},
        BadDocument{"AnimationNamingADataFileNotEmbedded",
                    with("animation", withAsset(lottie(10), "/tmp/", "data:x.png", 0)),
                    "the animation names an image outside itself"},
        BadDocument{"ScriptNotText", with("script", 42), "the script is not text"},
        BadDocument{"NestedTooDeeply", nested(200), "nested too deeply"}),
    byName);

TEST_F(MovieTest, AnEmbeddedImageAssetLoads) {
  const char* png =
      "data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJg"
      "gg==";
  loadReady(with("animation", withAsset(lottie(10), "", png)));
  EXPECT_TRUE(layer->ready());
}

TEST_F(MovieTest, AFiftyMegabyteModuleLoadsAsNothingAndTheLayerGoesOn) {
  std::string huge = goodDocument().dump();
  huge.insert(huge.size() - 1, ",\"padding\":\"" + std::string(50u << 20, 'x') + "\"");
  layer->load(huge, "huge");
  loop.advance(0);
  EXPECT_EQ(readyNotices, 0);
  EXPECT_EQ(layer->state(), MovieLayer::State::Empty);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("Movie module huge not loaded: larger than", 0), 0u);
  loadReady(module(5));
  EXPECT_TRUE(layer->ready());
}

// Padded with the whitespace JSON allows, a good document of exactly the limit loads.
TEST_F(MovieTest, ADocumentOfTheSizeLimitLoadsAndOneByteMoreDoesNot) {
  std::string document = goodDocument().dump();
  document.append(MovieLayer::kMaxDocumentBytes - document.size(), ' ');
  loadReady(document, "edge");
  EXPECT_TRUE(layer->ready());
  EXPECT_TRUE(log.lines().empty());

  document.push_back('\n');
  layer->load(document, "past");
  loop.advance(0);
  EXPECT_EQ(layer->state(), MovieLayer::State::Empty);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "Movie module past not loaded: larger than 16777216 bytes");
}

TEST_F(MovieTest, DeepButSaneNestingLoads) {
  loadReady(nested(100));
  EXPECT_EQ(readyNotices, 1);
}

TEST_F(MovieTest, AnimationSizeWrittenAsFractionLoads) {
  Json doc = goodDocument();
  doc["animation"] = lottie(12);
  doc["animation"]["w"] = 100.0;
  doc["animation"]["h"] = 100.0;
  loadReady(doc.dump());
  EXPECT_EQ(readyNotices, 1) << log.lines()[0];
}

TEST_F(MovieTest, AnimationFrameCountWinsOverFrames) {
  Json doc = goodDocument();
  doc["frames"] = 50;
  doc["animation"] = lottie(12);
  loadReady(doc.dump());
  EXPECT_EQ(layer->frameCount(), 12);

  doc.erase("frames");
  loadReady(doc.dump());
  EXPECT_EQ(layer->frameCount(), 12);
}

}  // namespace
}  // namespace g6test
