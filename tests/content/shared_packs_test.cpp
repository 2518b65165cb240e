#include "content/shared_packs.hpp"

#include <gtest/gtest.h>

#include "../app/online_harness.hpp"
#include "platform/display/controls.hpp"
#include "tests/store/full_filesystem.hpp"
#include "tests/support/row_names.hpp"

namespace grade6 {
namespace {

using g6test::Route;

class SharedPacksTest : public testing::OnlineAppTest {
 protected:
  void servePacks() {
    server->route("/quillora/grd06/tashvigh.zip",
                  Route::slow(archiveOf({{"tashvigh/", ""}, {"tashvigh/t1.movie", movie("t1")}}),
                              64, std::chrono::milliseconds(5)));
    server->route("/quillora/grd06/tizer.zip",
                  Route::slow(archiveOf({{"tizer/", ""}, {"tizer/a.txt", "teaser"}}), 64,
                              std::chrono::milliseconds(5)));
  }
  std::string overlayText() {
    auto* text = app->stage.screen().findAs<platform::TextField>("content_txt");
    return text ? text->text() : "<none>";
  }
  bool overlayShown() { return shown("content"); }
  bool packsReady() { return app->shell->catalogue().packsReady(); }
  void tapPlanet(int n) {
    auto* planet = app->stage.root().find("PLANET" + std::to_string(n));
    auto at = planet->localToGlobal({0, 0});
    app->stage.pointerDown(at);
    app->stage.pointerUp(at);
  }
};

TEST_F(SharedPacksTest, FirstStartOnlineFetchesTheEncouragementPackThenTheTeaser) {
  servePacks();
  app->startToMainMenu();
  // The overlay as seen between events, with which pack folders exist by then.
  std::vector<std::string> seen;
  auto note = [&] {
    std::string state =
        (overlayShown() ? "shown" : "hidden") +
        std::string(app->storage.exists("orvin/grd06/tashvigh") ? " tashvigh" : "") +
        (app->storage.exists("orvin/grd06/tizer") ? " tizer" : "");
    if (seen.empty() || seen.back() != state) seen.push_back(state);
  };
  note();
  EXPECT_EQ(overlayText(), SharedPacks::kFetching);
  ASSERT_TRUE(deliverUntil([&] {
    note();
    return packsReady() && app->loop.workInFlight() == 0;
  }));
  note();
  EXPECT_EQ(seen, (std::vector<std::string>{"shown", "shown tashvigh", "hidden tashvigh tizer"}));
  EXPECT_EQ(server->requestCount("/quillora/grd06/tashvigh.zip"), 1);
  EXPECT_EQ(server->requestCount("/quillora/grd06/tizer.zip"), 1);
  EXPECT_EQ(app->log.count("The file is written."), 2);
  tapPlanet(1);
  EXPECT_EQ(app->label(), "PLANET1");
}

// Offline: no connection is taken, or every one is cut before a byte of the answer arrives.
// The overlay says the device is not online, not that something named a pack failed.
class OfflineStartTest : public SharedPacksTest, public ::testing::WithParamInterface<const char*> {
 protected:
  OfflineStartTest() { offline = std::string(GetParam()) == "refused"; }
};

TEST_P(OfflineStartTest, SaysTheDeviceIsOfflineAndANetworkChangeFetchesAgain) {
  server->route("/quillora/grd06/tashvigh.zip", Route::dropped(platform::Bytes(4096, 1), 0));
  app->startToMainMenu();
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(overlayText(), SharedPacks::kOffline);
  EXPECT_TRUE(shown("packs_retry"));
  EXPECT_TRUE(app->log.lines().back().rfind("LOG ERROR: ", 0) == 0) << app->log.lines().back();
  tapPlanet(1);
  EXPECT_EQ(app->label(), "maina");

  if (offline) return;  // the server is at a port the app was not given
  servePacks();
  app->networkWatch.notify();
  ASSERT_TRUE(deliverUntil([&] { return packsReady() && app->loop.workInFlight() == 0; }));
  EXPECT_FALSE(overlayShown());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OfflineStartTest, ::testing::Values("refused", "cut_at_once"),
                         g6test::byText);

TEST_F(SharedPacksTest, OnlyTheMissingTeaserIsFetchedAndReadyPacksFetchNothing) {
  servePacks();
  ASSERT_TRUE(app->storage.makeFolder("orvin/grd06/tashvigh"));
  app->startToMainMenu();
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(server->requestCount("/quillora/grd06/tashvigh.zip"), 0);
  EXPECT_EQ(server->requestCount("/quillora/grd06/tizer.zip"), 1);
  EXPECT_TRUE(packsReady());
  app->shell->home_Clicked();
  app->networkWatch.notify();
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(app->loop.workInFlight(), 0);
}

TEST_F(SharedPacksTest, ArchivesLeftFromCutShortUnpacksAreUnpackedOnePerEntry) {
  ASSERT_TRUE(app->storage.makeFolder("orvin/grd06/tashvigh"));
  ASSERT_TRUE(app->storage.makeFolder("orvin/grd06/tizer"));
  ASSERT_TRUE(app->storage.writeFile("orvin/grd06/tashvigh.zip",
                                     archiveOf({{"tashvigh/t2.movie", movie("t2")}})));
  ASSERT_TRUE(app->storage.writeFile("orvin/grd06/tizer.zip", archiveOf({{"tizer/b.txt", "b"}})));
  app->startToMainMenu();
  EXPECT_FALSE(app->storage.exists("orvin/grd06/tashvigh.zip"));
  EXPECT_TRUE(app->storage.exists("orvin/grd06/tashvigh/t2.movie"));
  EXPECT_TRUE(app->storage.exists("orvin/grd06/tizer.zip"));
  EXPECT_FALSE(packsReady());
  app->shell->home_Clicked();
  EXPECT_FALSE(app->storage.exists("orvin/grd06/tizer.zip"));
  EXPECT_TRUE(packsReady());
  EXPECT_EQ(contentRequests(), 0u);
}

// A pack that does not unpack into its folder fails like a transfer: the error text, no loose
// files under the storage root, and no download after it (a teaser archive without the teaser
// folder would otherwise fetch itself again and again).
class BrokenPackTest : public SharedPacksTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenPackTest, ShowsTheFailureLeavesNothingAndFetchesNothingMore) {
  const std::string kind = GetParam();
  std::string path = "/quillora/grd06/tashvigh.zip";
  platform::Bytes body;
  if (kind == "corrupt") {
    body = archiveOf({{"tashvigh/", ""}, {"tashvigh/t1.movie", movie("t1")}}, /*stored=*/true);
    body[body.size() / 3] ^= 0x55;
  } else if (kind == "no_encouragement_folder") {
    body = archiveOf({{"t1.movie", movie("t1")}});
  } else {
    ASSERT_TRUE(app->storage.makeFolder("orvin/grd06/tashvigh"));
    path = "/quillora/grd06/tizer.zip";
    body = archiveOf({{"a.txt", "teaser"}});
  }
  server->route(path, Route::bytes(body));
  app->startToMainMenu();
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(overlayText(), SharedPacks::kFailed);
  EXPECT_FALSE(packsReady());
  EXPECT_EQ(contentRequests(), 1u);
  for (const char* loose : {"orvin/grd06/t1.movie", "orvin/grd06/a.txt", "orvin/grd06/tashvigh.zip",
                            "orvin/grd06/tizer.zip"})
    EXPECT_FALSE(app->storage.exists(loose)) << loose;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrokenPackTest,
                         ::testing::Values("corrupt", "no_encouragement_folder",
                                           "no_teaser_folder"),
                         g6test::byText);

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

class PacksRetryTest : public SharedPacksTest {
 protected:
  // First start with a server that cuts every pack connection: the overlay shows the failure.
  void startFailing() {
    server->route("/quillora/grd06/tashvigh.zip", Route::dropped(platform::Bytes(4096, 1), 0));
    app->startToMainMenu();
    ASSERT_TRUE(deliverUntilQuiet());
    ASSERT_EQ(overlayText(), SharedPacks::kOffline);
  }
  std::size_t packRequests() { return server->requestCount("/quillora/grd06/tashvigh.zip"); }
};

TEST_F(PacksRetryTest, TheFailureOffersARetryThatFetchesAgain) {
  startFailing();
  EXPECT_TRUE(shown("packs_retry"));
  servePacks();
  tap("packs_retry");
  EXPECT_EQ(overlayText(), SharedPacks::kFetching);
  EXPECT_FALSE(shown("packs_retry"));
  ASSERT_TRUE(deliverUntil([&] { return packsReady() && app->loop.workInFlight() == 0; }));
  EXPECT_FALSE(overlayShown());
  EXPECT_EQ(packRequests(), 2u);
}

// The server comes back while the network stays as it was: 30 s after the failure the app tries
// again by itself, with the failure left on the overlay meanwhile, until the packs are in.
TEST_F(PacksRetryTest, EveryThirtySecondsTheFailureIsTriedAgainUntilThePacksAreIn) {
  constexpr double kThirtySeconds = 30'000;  // the wait itself, whatever the constant says
  startFailing();
  ASSERT_EQ(packRequests(), 1u);
  app->advance(kThirtySeconds - 100);
  EXPECT_EQ(packRequests(), 1u);
  app->advance(100);
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(packRequests(), 2u);  // still cut: tried again, and the failure stays
  EXPECT_EQ(overlayText(), SharedPacks::kOffline);
  EXPECT_TRUE(shown("packs_retry"));

  servePacks();
  app->advance(kThirtySeconds);
  EXPECT_EQ(overlayText(), SharedPacks::kOffline);  // no message while it tries
  ASSERT_TRUE(deliverUntil([&] { return packsReady() && app->loop.workInFlight() == 0; }));
  EXPECT_EQ(packRequests(), 3u);
  EXPECT_FALSE(overlayShown());
  // In place: nothing more is fetched, and no retry is left waiting.
  app->advance(3 * kThirtySeconds);
  EXPECT_EQ(packRequests(), 3u);
  EXPECT_FALSE(app->loop.nextTimeoutDue().has_value());
}

// A fetch still under way when the 30 s are up (one a network change started beside the fetch
// that failed) is waited for: the retry starts no second fetch of the pack beside it.
TEST_F(PacksRetryTest, NoRetryBesideAFetchUnderWay) {
  server->route("/quillora/grd06/tashvigh.zip", Route::stalled(platform::Bytes(4096, 1), 0));
  app->startToMainMenu();
  ASSERT_TRUE(deliverUntil([&] { return packRequests() == 1; }));
  server->route("/quillora/grd06/tashvigh.zip", Route::dropped(platform::Bytes(4096, 1), 0));
  app->networkWatch.notify();
  ASSERT_TRUE(deliverUntil([&] { return overlayText() == SharedPacks::kOffline; }));
  ASSERT_EQ(packRequests(), 2u);

  app->advance(SharedPacks::kRetryAfterMs);
  g6test::deliverFor(app->loop, std::chrono::milliseconds(300));
  EXPECT_EQ(packRequests(), 2u);
  EXPECT_EQ(app->loop.workInFlight(), 1);
  // Still waiting for it: once it is gone, the next 30 s try again.
  EXPECT_TRUE(app->loop.nextTimeoutDue().has_value());
  server->stop();
  ASSERT_TRUE(deliverUntilQuiet());
}

// Off the menu nothing is tried; the next entry fetches as it always does.
TEST_F(PacksRetryTest, NoRetryOffTheMenu) {
  startFailing();
  app->shell->tarnsationfxto("karnameh");
  app->advance(2 * SharedPacks::kRetryAfterMs);
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(packRequests(), 1u);
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

// The storage on a small file system of its own, full from the start: the packs cannot be
// stored, and the overlay says the device's storage is full, not that the transfer failed.
class FullStoragePacksTest : public SharedPacksTest {
 protected:
  void SetUp() override {
    SharedPacksTest::SetUp();
    std::string whyNot;
    full_ = g6test::FullFilesystem::mount(app->dir.path() / "private", 1200, whyNot);
    if (!full_) GTEST_SKIP() << whyNot;
  }
  std::unique_ptr<g6test::FullFilesystem> full_;
};

TEST_F(FullStoragePacksTest, SaysTheStorageIsFullAndTheRetryFetchesOnceThereIsRoom) {
  servePacks();
  full_->fill();
  app->startToMainMenu();
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(overlayText(), SharedPacks::kNoSpace);
  EXPECT_TRUE(shown("packs_retry"));
  EXPECT_FALSE(packsReady());

  full_->makeRoom();
  tap("packs_retry");
  ASSERT_TRUE(deliverUntil([&] { return packsReady() && app->loop.workInFlight() == 0; }));
  EXPECT_FALSE(overlayShown());
}

}  // namespace
}  // namespace grade6
