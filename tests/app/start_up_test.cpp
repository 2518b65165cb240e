#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/start_banner.hpp"
#include "app/start_up.hpp"
#include "app_harness.hpp"
#include "platform/display/controls.hpp"
#include "store/sql_connection.hpp"
#include "tests/support/row_names.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_certificates.hpp"
#include "tests/support/test_server.hpp"

namespace grade6 {
namespace {

using testing::AppHarness;
using Mode = AppHarness::Mode;

TEST(StartUpTest, GrantedAtLaunchReachesTheMainMenuWithoutAskingOrOnPerm) {
  AppHarness app(Mode::Granted);
  app.startToMainMenu();
  EXPECT_EQ(app.label(), "maina");
  EXPECT_EQ(app.shell->state().index, 0);
  EXPECT_FALSE(app.shell->timeline().playing());
  EXPECT_EQ(app.permission.requests(), 0);
  EXPECT_EQ(app.shell->startUp().onPermCalls(), 0);
  EXPECT_EQ(app.shell->banner().playsSet(), 1);
  EXPECT_TRUE(app.shell->startUp().initialised());
  EXPECT_FALSE(app.loop.quitting());
}

TEST(StartUpTest, AskGrantedRunsOnPermOnceAndReachesTheMainMenu) {
  AppHarness app(Mode::AskGranted);
  app.startToMainMenu();
  EXPECT_EQ(app.label(), "maina");
  EXPECT_EQ(app.permission.requests(), 1);
  EXPECT_EQ(app.shell->startUp().onPermCalls(), 1);
  EXPECT_EQ(app.shell->banner().playsSet(), 1);
}

class RefusedPermissionTest : public ::testing::TestWithParam<Mode> {};

TEST_P(RefusedPermissionTest, QuitsWithoutRunningTheInitialisationStep) {
  AppHarness app(GetParam());
  app.startToMainMenu();
  EXPECT_TRUE(app.loop.quitting());
  EXPECT_FALSE(app.shell->startUp().initialised());
  EXPECT_EQ(app.shell->timeline().position(), 1);
}

INSTANTIATE_TEST_SUITE_P(DeniedAndAskDenied, RefusedPermissionTest,
                         ::testing::Values(Mode::Denied, Mode::AskDenied), [](const auto& info) {
                           return info.param == Mode::Denied ? "Denied" : "AskDenied";
                         });

TEST(StartUpTest, LoadingShowsOneHundredPercentOnItsFirstTickAndPlaysOn) {
  AppHarness app;
  app.shell->launch();
  // The banner step plays the timeline on its next event; the next tick reaches position 2.
  while (app.shell->timeline().position() < 2) app.loop.advanceOneFrame();
  EXPECT_FALSE(app.shell->timeline().playing());
  app.loop.advanceOneFrame();
  auto* text = app.stage.root().findAs<platform::TextField>("loader_txt");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "100%");
  EXPECT_TRUE(app.shell->timeline().playing());
  EXPECT_FALSE(app.loop.frameTicked().connected("loading"));
}

TEST(StartUpTest, StartAnimationPositionsCarryNoLabelAndTheMenuRemovesTheLoadingDisplay) {
  AppHarness app;
  for (int p = 1; p <= 83; ++p) EXPECT_EQ(app.shell->timeline().labelAt(p), "") << p;
  EXPECT_EQ(app.shell->timeline().labelAt(84), "maina");
  app.startToMainMenu();
  EXPECT_EQ(app.stage.root().find("loader_txt"), nullptr);
  EXPECT_EQ(app.stage.root().find("loadprogress"), nullptr);
  EXPECT_EQ(app.loop.frameTicked().connected("removeBgLoader"), true);
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

// A first run starts from a copy of the shipped file: no user, no scores, the default banner.
TEST(StartUpDatabaseTest, AFirstRunWorksOnACopyOfTheShippedFile) {
  testing::AppHarness app;
  app.startToMainMenu();
  EXPECT_TRUE(app.storage.exists("db/vemo.idf"));
  EXPECT_EQ(app.log.count("no DB file.. Start Coping"), 1);
  EXPECT_EQ(app.log.count("Banner : default.jpg"), 1);
  EXPECT_EQ(app.shell->field("username"), "null");
  EXPECT_EQ(app.shell->field("o_f3_i2v"), "absent");
}

// The main menu reads the working copy on every entry and never copies the shipped file over
// it: a score the app stored stays, and one stored by another writer meanwhile shows too.
TEST(StartUpDatabaseTest, TheMainMenuReadsTheWorkingCopyOnEveryEntryAndNeverReplacesIt) {
  testing::AppHarness app;
  app.startToMainMenu();
  app.shell->database().WriteScore("o_f3_i2", "3");
  app.shell->tarnsationfxto("PLANET3");
  {
    Database other(app.storage, app.log);
    other.initdb();
    other.WriteScore("r_f1_i17", "1");
  }
  app.shell->home_Clicked();
  EXPECT_EQ(app.label(), "maina");
  EXPECT_EQ(app.shell->field("o_f3_i2v"), "\"3\"");
  EXPECT_EQ(app.shell->field("r_f1_i17v"), "\"1\"");
  EXPECT_EQ(app.log.count("no DB file.. Start Coping"), 1);
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

TEST(StartUpDatabaseTest, ScoresStoredInAnEarlierRunAreInMemoryAtTheMainMenu) {
  testing::AppHarness app;
  {
    Database earlier(app.storage, app.log);
    earlier.initdb();
    earlier.WriteScore("o_f3_i2", "2");
    earlier.WriteScore("o_f3_i2", "4");
    earlier.WriteScore("r_f1_i17", "1");
  }
  auto copies = app.log.count("no DB file.. Start Coping");
  app.startToMainMenu();
  EXPECT_EQ(app.shell->field("o_f3_i2v"), "\"4\"");
  EXPECT_EQ(app.shell->field("r_f1_i17v"), "\"1\"");
  EXPECT_EQ(app.log.count("no DB file.. Start Coping"), copies);  // the earlier run's copy stays
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

TEST(StartUpDatabaseTest, AWorkingFileWithoutTablesStillReachesTheMainMenu) {
  testing::AppHarness app;
  ASSERT_TRUE(app.storage.writeFile("db/vemo.idf", {}));
  app.startToMainMenu();
  EXPECT_EQ(app.label(), "maina");
  EXPECT_EQ(app.shell->field("username"), "null");
  EXPECT_TRUE(app.shell->database().scores().empty());
  EXPECT_GE(app.log.count("An error occured while executing the statement."), 3);
  EXPECT_EQ(app.log.count("no DB file.. Start Coping"), 0);
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

struct BannerCase {
  const char* stored;  // the banner column of the USERS row
  const char* banner;  // the name the banner step takes
};

void PrintTo(const BannerCase& c, std::ostream* os) {
  *os << '"' << c.stored << '"';
}

class StartBannerTest : public ::testing::TestWithParam<BannerCase> {};

// The name goes into the portal address and the storage path alike, so it must be one file
// name; anything else gives the default banner.
TEST_P(StartBannerTest, TheBannerIsOneFileNameOrTheDefault) {
  testing::AppHarness app;
  ASSERT_TRUE(app.storage.copyFromInstall("db/vemo.idf", "db/vemo.idf"));
  {
    SqlConnection working;
    ASSERT_TRUE(working.open(app.storage.privatePath("db/vemo.idf")).ok());
    std::vector<std::string> banner{GetParam().stored};
    ASSERT_TRUE(working.run("INSERT INTO USERS (id, banner) VALUES (7, ?)", banner).ok());
  }
  app.startToMainMenu();
  EXPECT_EQ(app.label(), "maina");
  EXPECT_EQ(app.shell->banner().banner(), GetParam().banner);
  EXPECT_EQ(app.shell->banner().imageFile(), "banner/" + std::string(GetParam().banner));
}

INSTANTIATE_TEST_SUITE_P(
    Names, StartBannerTest,
    ::testing::Values(BannerCase{"spring.jpg", "spring.jpg"}, BannerCase{"../x", "default.jpg"},
                      BannerCase{"a/b", "default.jpg"}, BannerCase{"a\\b", "default.jpg"},
                      BannerCase{".", "default.jpg"}, BannerCase{"..", "default.jpg"}),
    // The stored name with its signs spelt out: "../x" as "dot_dot_slash_x".
    [](const auto& info) {
      std::string spelt;
      for (char c : std::string_view(info.param.stored))
        spelt += c == '.'    ? " dot "
                 : c == '/'  ? " slash "
                 : c == '\\' ? " backslash "
                             : std::string(1, c);
      return g6test::rowNameOf(spelt);
    });

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

// While the banner step waits on the server, the start screen's percentage grows with the wait
// and its bar with it; once the resources are in, both show all.
TEST(StartScreenTest, ThePercentageAndItsBarGrowTogether) {
  // A content server that takes the probe and never answers: the start-up waits on it however
  // slowly the test runs (a port that refuses would answer the probe at once).
  g6test::TempDir certificateDir;
  auto certificates = g6test::TestCertificates::create(certificateDir.path());
  auto server = g6test::TestServer::https(certificates);
  server->route("/", g6test::Route::late(std::chrono::minutes(10)));
  ServerSettings servers;
  servers.contentHost = servers.portalHost = server->hostPort();
  testing::AppHarness app(testing::AppHarness::Mode::Granted, servers,
                          certificates.caFile.string());
  app.shell->launch();
  auto* text = app.stage.root().findAs<platform::TextField>("loader_txt");
  auto* bar = app.stage.root().findAs<platform::ProgressBar>("loadprogress");
  ASSERT_TRUE(text && bar);
  EXPECT_EQ(bar->fraction(), 0);
  app.loop.advance(platform::millis(4500));  // the probe's report is not delivered meanwhile
  ASSERT_FALSE(app.shell->startUp().initialised());
  EXPECT_EQ(text->text(), "40%");  // 4.5 s of the probe's 10 s, of the first 90 %
  EXPECT_DOUBLE_EQ(bar->fraction(), 0.40);
  EXPECT_EQ(app.stage.textShown(text->text()), "۴۰٪");
}

}  // namespace
}  // namespace grade6
