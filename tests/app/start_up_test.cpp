#include <gtest/gtest.h>

#include "app/start_banner.hpp"
#include "app/start_up.hpp"
#include "app_harness.hpp"
#include "platform/display/controls.hpp"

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
                         ::testing::Values(Mode::Denied, Mode::AskDenied));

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

// Three opens in a normal start: the banner step, the initialisation step, the main menu.
TEST(StartUpDatabaseTest, TheDatabaseIsOpenedThreeTimesAndCopiedOnlyOnTheFirst) {
  testing::AppHarness app;
  app.startToMainMenu();
  EXPECT_EQ(app.log.count("no DB file.. Start Coping"), 1);
  EXPECT_EQ(app.log.count(" DB file Exists"), 2);
  EXPECT_EQ(app.log.count("Banner : default.jpg"), 1);
  EXPECT_EQ(app.log.count("username: null"), 3);
  EXPECT_EQ(app.shell->field("username"), "null");
  EXPECT_EQ(app.shell->field("o_f3_i2v"), "absent");
  EXPECT_TRUE(app.storage.exists("db/vemo.idf"));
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
  app.startToMainMenu();
  EXPECT_EQ(app.shell->field("o_f3_i2v"), "\"4\"");
  EXPECT_EQ(app.shell->field("r_f1_i17v"), "\"1\"");
  EXPECT_EQ(app.log.count(" DB file Exists"), 3);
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
