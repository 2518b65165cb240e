// The start banner against a real HTTPS server on 127.0.0.1 as content and portal server. The
// served, the stored and the shipped pictures each have a colour of their own, so the pixels
// on the display tell which one is shown.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/start_banner.hpp"
#include "online_harness.hpp"
#include "platform/display/controls.hpp"
#include "platform/render/renderer.hpp"
#include "store/sql_connection.hpp"
#include "tests/picture/picture_files.hpp"
#include "tests/support/row_names.hpp"

namespace grade6 {
namespace {

using g6test::PictureFormat;
using g6test::Rgba;
using g6test::Route;

constexpr Rgba kServed{230, 120, 20};
constexpr Rgba kStored{30, 170, 60};
constexpr Rgba kShipped{20, 40, 200};
constexpr const char* kPortalPath = "/panel/storage/pictures/banners/default.jpg";
constexpr const char* kStoredFile = "banner/default.jpg";
using Clock = std::chrono::steady_clock;
constexpr auto kPrompt = std::chrono::seconds(2);
constexpr long kModestMemoryKb = 256 * 1024;

// The largest resident size of this process so far (ctest runs each test in a process of its own).
long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class StartBannerFixture : public testing::OnlineAppTest {
 protected:
  void SetUp() override {
    OnlineAppTest::SetUp();
    g6test::writePicture(app->dir.path() / "install/banner/default.jpg", PictureFormat::Jpeg, 40,
                         30, kShipped);
  }

  platform::Bytes jpeg(Rgba colour) {
    auto file = scratch.path() / ("picture" + std::to_string(++pictures) + ".jpg");
    g6test::writePicture(file, PictureFormat::Jpeg, 40, 30, colour);
    return *platform::readWholeFile(file);
  }
  void store(const platform::Bytes& picture) {
    ASSERT_TRUE(app->storage.writeFile(kStoredFile, picture));
  }
  std::optional<platform::Bytes> stored() {
    auto bytes = app->storage.readFile(kStoredFile);
    if (!bytes) return std::nullopt;
    return *bytes;
  }
  void userWithBanner(const std::string& banner) {
    ASSERT_TRUE(app->storage.copyFromInstall("db/vemo.idf", "db/vemo.idf"));
    SqlConnection working;
    ASSERT_TRUE(working.open(app->storage.privatePath("db/vemo.idf")).ok());
    std::vector<std::string> values{banner};
    ASSERT_TRUE(working.run("INSERT INTO USERS (id, banner) VALUES (7, ?)", values).ok());
  }

  // Launches, lets the banner step end, enters the initialisation screen and waits for the
  // background load to end.
  void toInitialisation() {
    app->shell->launch();
    ASSERT_TRUE(deliverUntil([&] { return app->shell->timeline().playing(); }));
    app->loop.advanceOneFrame();
    ASSERT_EQ(app->shell->timeline().position(), 2);
    ASSERT_TRUE(deliverUntilQuiet());
  }
  platform::Picture* background() {
    return app->stage.root().findAs<platform::Picture>("background");
  }
  // The colour shown by the banner, checked in its middle.
  bool shows(Rgba colour) {
    auto* picture = background();
    return picture && picture->image() && g6test::pixelNear(*picture->image(), 20, 15, colour);
  }
  int stackIndex(const std::string& name) {
    const auto& children = app->stage.root().children();
    auto at = std::find_if(children.begin(), children.end(),
                           [&](const auto& child) { return child->name() == name; });
    return at == children.end() ? -1 : static_cast<int>(at - children.begin());
  }
  int playsSet() { return app->shell->banner().playsSet(); }

  int pictures = 0;
};

class OnlineBannerTest : public StartBannerFixture {};

class OfflineBannerTest : public StartBannerFixture {
 protected:
  OfflineBannerTest() { offline = true; }
};

// A name that is no single file name fetches and stores the default banner, as no name does.
class BannerNameTest : public OnlineBannerTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(BannerNameTest, TheFetchedPictureIsStoredAndShownAboveTheStartUpScreens) {
  if (*GetParam()) userWithBanner(GetParam());
  platform::Bytes served = jpeg(kServed);
  server->route(kPortalPath, Route::bytes(served, "image/jpeg"));
  toInitialisation();
  EXPECT_EQ(playsSet(), 1);
  EXPECT_EQ(server->requestCount("/"), 1);
  EXPECT_EQ(server->requestCount(kPortalPath), 1);
  EXPECT_EQ(server->requests().size(), 2u);
  EXPECT_EQ(server->connections(), 1);  // the probe's connection carries the picture's GET
  EXPECT_EQ(stored(), served);
  EXPECT_FALSE(app->storage.exists("x"));
  ASSERT_TRUE(shows(kServed));
  EXPECT_EQ(background()->x(), 0);
  EXPECT_EQ(background()->y(), 0);
  // Above the screen layer and all else shown so far, below the loading text and bar.
  EXPECT_EQ(stackIndex("loadprogress"), static_cast<int>(app->stage.root().children().size()) - 1);
  EXPECT_EQ(stackIndex("loader_txt"), stackIndex("loadprogress") - 1);
  EXPECT_EQ(stackIndex("background"), stackIndex("loader_txt") - 1);

  // The main menu takes the banner and the loading display away and lets the picture go.
  std::weak_ptr<const platform::Image> image = background()->image();
  app->advance(4000);
  EXPECT_EQ(app->label(), "maina");
  for (const char* name : {"background", "loader_txt", "loadprogress"})
    EXPECT_EQ(app->stage.root().find(name), nullptr) << name;
  EXPECT_TRUE(image.expired());
  EXPECT_EQ(playsSet(), 1);
}

INSTANTIATE_TEST_SUITE_P(Names, BannerNameTest, ::testing::Values("", "../x"),
                         [](const auto& info) { return *info.param ? "dotdot" : "no_user"; });

TEST_F(OfflineBannerTest, AFirstStartShowsTheShippedPictureAndStoresNothing) {
  toInitialisation();
  EXPECT_EQ(playsSet(), 1);
  EXPECT_TRUE(shows(kShipped));
  EXPECT_FALSE(app->storage.exists(kStoredFile));
  EXPECT_EQ(server->requests().size(), 0u);
}

TEST_F(OfflineBannerTest, ALaterStartShowsThePictureAnEarlierOneStored) {
  store(jpeg(kStored));
  toInitialisation();
  EXPECT_EQ(playsSet(), 1);
  EXPECT_TRUE(shows(kStored));
}

// A failed download writes nothing: the picture stored by an earlier start stays and shows.
struct FailedDownload {
  const char* name;
  Route route;
};

void PrintTo(const FailedDownload& c, std::ostream* os) {
  *os << c.name;
}

class FailedDownloadTest : public OnlineBannerTest,
                           public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(FailedDownloadTest, LeavesTheStoredPictureAsItWas) {
  platform::Bytes earlier = jpeg(kStored);
  store(earlier);
  server->route(kPortalPath, GetParam().route);
  toInitialisation();
  EXPECT_EQ(server->requestCount(kPortalPath), 1);
  EXPECT_EQ(playsSet(), 1);
  EXPECT_EQ(stored(), earlier);
  EXPECT_TRUE(shows(kStored));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedDownloadTest,
    ::testing::Values(FailedDownload{"not_found", Route::withStatus(404, "no such banner")},
                      FailedDownload{"server_error", Route::withStatus(500, "broken")},
                      FailedDownload{"cut_short", Route::dropped(g6test::Bytes(4000, 0xff), 100)}),
    g6test::byName);

TEST_F(OnlineBannerTest, AStorageThatCannotTakeThePictureStillPlaysOnAndShowsTheShippedOne) {
  ASSERT_TRUE(app->storage.writeFile("banner", g6test::bytesOf("a file where the folder goes")));
  server->route(kPortalPath, Route::bytes(jpeg(kServed), "image/jpeg"));
  toInitialisation();
  EXPECT_EQ(server->requestCount(kPortalPath), 1);
  EXPECT_EQ(playsSet(), 1);
  EXPECT_TRUE(shows(kShipped));
}

// A background that does not load leaves the loading display alone and the start-up going.
TEST_F(OnlineBannerTest, BytesThatAreNoPictureShowNoBanner) {
  server->route(kPortalPath, Route::bytes(g6test::bytesOf("<html>not a picture</html>")));
  toInitialisation();
  EXPECT_EQ(playsSet(), 1);
  EXPECT_TRUE(app->storage.exists(kStoredFile));
  EXPECT_EQ(background(), nullptr);
  EXPECT_NE(app->stage.root().find("loader_txt"), nullptr);
  app->advance(4000);
  EXPECT_EQ(app->label(), "maina");
}

TEST_F(OfflineBannerTest, NoShippedPictureShowsNoBanner) {
  std::filesystem::remove(app->dir.path() / "install/banner/default.jpg");
  toInitialisation();
  EXPECT_EQ(playsSet(), 1);
  EXPECT_EQ(background(), nullptr);
  app->advance(4000);
  EXPECT_EQ(app->label(), "maina");
}

// The removal stays subscribed: a picture that arrives after the main menu was entered is
// taken away on the next tick, however often the menu has been entered.
TEST_F(OfflineBannerTest, APictureArrivingOnTheMainMenuIsGoneAfterTheNextTick) {
  makePacksReady();
  app->startToMainMenu();
  app->shell->tarnsationfxto("PLANET3");
  app->shell->home_Clicked();
  ASSERT_EQ(app->label(), "maina");
  app->shell->banner().loadBackground();
  ASSERT_TRUE(deliverUntilQuiet());
  ASSERT_TRUE(shows(kShipped));
  app->loop.advanceOneFrame();
  EXPECT_EQ(background(), nullptr);
}

// A load still under way when the menu's tick comes is dropped and never shows.
TEST_F(OfflineBannerTest, ALoadUnderWayOnTheMainMenuNeverShows) {
  makePacksReady();  // no pack transfers in flight besides the load
  app->startToMainMenu();
  ASSERT_TRUE(deliverUntilQuiet());
  app->shell->banner().loadBackground();
  app->shell->banner().removeBgLoader();
  EXPECT_EQ(app->loop.workInFlight(), 0);
  g6test::deliverFor(app->loop, std::chrono::milliseconds(100));
  EXPECT_EQ(background(), nullptr);
}

// A stored picture that is too large to show: a few kilobytes that decode to gigabytes, or a side
// the renderer cannot draw (fixtures/make-pngs.py). The load fails, so there is no banner; the
// start goes on at once with the loading display, and every frame draws.
class TooLargeBannerTest : public OfflineBannerTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(TooLargeBannerTest, ShowsNoBannerAndTheStartGoesOnAndDraws) {
  auto picture = platform::readWholeFile(std::string(G6_PICTURE_FIXTURES "/") + GetParam());
  ASSERT_TRUE(picture);
  store(*picture);
  platform::Renderer renderer;
  long residentBefore = peakResidentKb();
  auto started = Clock::now();

  toInitialisation();
  EXPECT_EQ(background(), nullptr);
  for (const char* name : {"loader_txt", "loadprogress"})
    EXPECT_NE(app->stage.root().find(name), nullptr) << name;
  auto frame = renderer.render(app->stage);
  EXPECT_TRUE(frame.ok()) << frame.error();
  app->advance(4000);
  EXPECT_EQ(app->label(), "maina");
  EXPECT_LT(Clock::now() - started, kPrompt);
  EXPECT_LT(peakResidentKb() - residentBefore, kModestMemoryKb);
  frame = renderer.render(app->stage);
  EXPECT_TRUE(frame.ok()) << frame.error();
}

INSTANTIATE_TEST_SUITE_P(Pictures, TooLargeBannerTest,
                         ::testing::Values("huge-20000x20000.png", "wide-40000x8.png"),
                         [](const auto& info) {
                           return std::string(info.param).starts_with("huge") ? "huge" : "wide";
                         });

// The main menu drops a background load still under way; the loop goes on at once, however long
// the load's thread still takes (here a read that never ends until the test lets it).
TEST_F(OfflineBannerTest, ALoadStillUnderWayDoesNotHoldTheMainMenu) {
  makePacksReady();
  g6test::BlockedFile blocked(app->storage.privatePath(kStoredFile), std::chrono::seconds(20));
  app->shell->launch();
  ASSERT_TRUE(deliverUntil([&] { return app->shell->timeline().playing(); }));
  auto started = Clock::now();
  app->advance(15000);
  EXPECT_LT(Clock::now() - started, kPrompt);
  EXPECT_EQ(app->label(), "maina");
  EXPECT_EQ(background(), nullptr);
  EXPECT_EQ(app->loop.workInFlight(), 0);
}

}  // namespace
}  // namespace grade6
