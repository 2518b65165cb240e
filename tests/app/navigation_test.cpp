/*
 * Drives a whole app through `AppHarness` and checks which screen its navigation ends on. A test
 * builds its own app, enters a screen by label with `tarnsationfxto`, then leaves it by the back
 * rule, the home control, a handler, a tap or the hardware key. The outcome is read back from
 * `label()`, from shared shell state such as `index` and `backmenu`, and from the loop, which
 * tells whether the app is quitting. `startToMainMenu` comes first wherever a test needs the
 * screens and the key handling in place.
 */
#include <gtest/gtest.h>

#include "app/screen_graph.hpp"
#include "app_harness.hpp"
#include "tests/support/row_names.hpp"

namespace grade6 {
namespace {

using testing::AppHarness;

struct BackCase {
  const char* from;      // label handed to the back rule
  const char* expected;  // label afterwards; null: the app quits
  int index;             // `index` afterwards
};

class BackRuleTest : public ::testing::TestWithParam<BackCase> {};

TEST_P(BackRuleTest, FirstTwoCharactersPickTheRow) {
  const BackCase& c = GetParam();
  AppHarness app;
  app.startToMainMenu();
  // 2 is neither 6 nor 0, the values the PLANET7 and PLANET1 rows set, so a kept `index` can be
  // told from a changed one.
  app.shell->state().index = 2;
  app.shell->tarnsationfxto("k_olum");  // somewhere that is neither the origin nor a target
  // Counted just before the call, since starting up may have collected already. The back rule
  // collects once on every row, even where it quits or finds no match.
  int collections = app.stage.memoryCollections();
  app.shell->gotobacksatage(c.from);
  EXPECT_EQ(app.stage.memoryCollections(), collections + 1);
  if (!c.expected) {
    EXPECT_TRUE(app.loop.quitting());
  } else {
    EXPECT_FALSE(app.loop.quitting());
    EXPECT_EQ(app.label(), c.expected);
  }
  EXPECT_EQ(app.shell->state().index, c.index);
}

// A subject screen's digit becomes a zero-based index: PLANET7 gives 6 and PLANET1 gives 0; the
// other rows keep 2. "p9_17" goes by its "p9" to PLANET9. The last three labels match no row,
// "p0_1" because there is no subject 0, and leave the app on k_olum.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, BackRuleTest,
    ::testing::Values(BackCase{"PLANET7", "maina", 6}, BackCase{"PLANET1", "maina", 0},
                      BackCase{"p6_3", "PLANET6", 2}, BackCase{"p9_17", "PLANET9", 2},
                      BackCase{"k_dikte", "karnameh", 2}, BackCase{"karnameh", "maina", 2},
                      BackCase{"maina", nullptr, 2}, BackCase{"ma-anything", nullptr, 2},
                      BackCase{"", "k_olum", 2}, BackCase{"unknown", "k_olum", 2},
                      BackCase{"p0_1", "k_olum", 2}),
    [](const auto& info) { return "from_" + g6test::rowNameOf(info.param.from); });

TEST(NavigationTest, BackFromThePlayerEntersTheLabelKeptInBackmenu) {
  AppHarness app;
  app.startToMainMenu();
  app.shell->state().backmenu = "p5_3";
  app.shell->tarnsationfxto("loader");
  app.shell->gotobacksatage("loader");
  EXPECT_EQ(app.label(), "p5_3");
}

TEST(NavigationTest, EveryScreenOfTheGraphCanBeEnteredByItsLabel) {
  AppHarness app;
  app.startToMainMenu();
  int entered = 0;
  for (const auto& screen : app.shell->screens().screens()) {
    // Unlabelled screens cannot be entered by label. The total below, 156, keeps this skip from
    // hiding a labelled screen that went missing.
    if (screen.label.empty()) continue;
    app.shell->tarnsationfxto(screen.label);
    EXPECT_EQ(app.label(), screen.label);
    EXPECT_EQ(app.shell->timeline().position(), screen.position);
    EXPECT_FALSE(app.shell->timeline().playing());
    ++entered;
  }
  // The main menu, 9 subject screens, 130 lesson screens and the 8 later pages of the paged
  // ones, the player, the report card menu and its six report screens.
  EXPECT_EQ(entered, 1 + 9 + 130 + 8 + 1 + 1 + 6);
}

TEST(NavigationTest, BackControlOnEveryPageOfAPagedLessonLeadsToItsSubjectScreen) {
  AppHarness app;
  app.startToMainMenu();
  // The pages are told apart by their controls: the first has no `bback`. Each handler call starts
  // from the page the one before it left, so their order matters.
  app.shell->tarnsationfxto("p6_1");
  EXPECT_EQ(app.stage.screen().find("bback"), nullptr);
  app.shell->handlers().call("fl_r1");
  EXPECT_EQ(app.label(), "p6_1_2");  // a later page has a label of its own
  ASSERT_NE(app.stage.screen().find("bback"), nullptr);
  app.shell->handlers().call("f2_r100");
  EXPECT_NE(app.stage.screen().find("bbback"), nullptr);
  app.shell->handlers().call("f2_r101");
  app.shell->handlers().call("f2_r1");
  EXPECT_NE(app.stage.screen().find("bnext"), nullptr);
  app.shell->handlers().call("fl_r1");
  // A later page's label still begins with "p6", so the back rule takes it to PLANET6 like the
  // first page.
  app.shell->back_Clicked();
  EXPECT_EQ(app.label(), "PLANET6");
}

TEST(NavigationTest, HomeEntersTheMainMenuFromAnyScreenWithIndexKept) {
  AppHarness app;
  app.startToMainMenu();
  app.shell->state().index = 4;
  app.shell->tarnsationfxto("loader");
  int collections = app.stage.memoryCollections();
  app.shell->home_Clicked();
  EXPECT_EQ(app.label(), "maina");
  EXPECT_EQ(app.shell->state().index, 4);
  // Unlike the back rule, going home collects no memory.
  EXPECT_EQ(app.stage.memoryCollections(), collections);
  EXPECT_FALSE(app.loop.quitting());
}

TEST(NavigationTest, HomeFromThePlayerTakesItsPanelOffTheDisplayAndStopsTheExerciseTimer) {
  AppHarness app;
  app.startToMainMenu();
  app.shell->tarnsationfxto("loader");
  // As the player does when it opens a module: the panel and the back control go above it.
  platform::Container& root = app.stage.root();
  for (const char* name : {"panel_mc", "back"}) {
    // `child` finds the control while it still belongs to the screen; once moved to the root, it
    // no longer leaves with that screen.
    auto* control = app.stage.screen().child(name);
    ASSERT_NE(control, nullptr) << name;
    root.bringToTop(*control);
  }
  ASSERT_NE(app.shell->state().myTimer, nullptr);
  app.shell->state().myTimer->start();
  app.shell->home_Clicked();
  EXPECT_EQ(app.label(), "maina");
  EXPECT_EQ(root.find("panel_mc"), nullptr);
  EXPECT_EQ(root.find("back"), nullptr);
  EXPECT_FALSE(app.shell->state().myTimer->running());
  // A timer still running would have raised `timedone` by now.
  app.advance(3000);
  EXPECT_EQ(app.shell->state().timedone, 0);
}

TEST(HardwareBackKeyTest, BeforeTheInitialisationStepThePlatformDefaultApplies) {
  AppHarness app(AppHarness::Mode::AskGranted);
  // The permission answer is still waiting in the loop, so the app has not yet taken over the key.
  app.shell->launch();
  app.stage.pressKey(platform::Key::Back);
  EXPECT_EQ(app.stage.defaultBackActions(), 1);
  EXPECT_TRUE(app.loop.quitting());
}

TEST(HardwareBackKeyTest, AfterItTheKeyFollowsTheBackRuleAndQuitsOnlyOnTheMainMenu) {
  AppHarness app;
  app.startToMainMenu();
  for (const char* label : {"PLANET3", "p3_2", "loader", "karnameh", "k_riazi"}) {
    // Gives the "loader" round somewhere to go, as the player's way back is read from `backmenu`.
    app.shell->state().backmenu = "PLANET5";
    app.shell->tarnsationfxto(label);
    app.stage.pressKey(platform::Key::Back);
    EXPECT_FALSE(app.loop.quitting()) << label;
    EXPECT_NE(app.label(), label);
  }
  EXPECT_EQ(app.stage.defaultBackActions(), 0);
  app.shell->tarnsationfxto("maina");
  app.stage.pressKey(platform::Key::Back);
  EXPECT_TRUE(app.loop.quitting());
  // Still 0, so it was the back rule that quit the app and not the platform's default.
  EXPECT_EQ(app.stage.defaultBackActions(), 0);
}

TEST(NavigationTest, BackControlTappedOnASubjectScreenReturnsToItsPlanet) {
  AppHarness app;
  app.startToMainMenu();
  app.shell->tarnsationfxto("PLANET7");
  auto* back = app.stage.findVisible("back");
  ASSERT_NE(back, nullptr);
  // Bounds are in the control's own coordinates, while the pointer takes stage coordinates.
  auto centre = back->localToGlobal(back->bounds().centre());
  app.stage.pointerDown(centre);
  app.stage.pointerUp(centre);
  EXPECT_EQ(app.label(), "maina");
  EXPECT_EQ(app.shell->state().index, 6);
}

TEST(NavigationTest, ReportButtonsEnterTheirReportScreens) {
  AppHarness app;
  app.startToMainMenu();
  for (std::string subject : {"olum", "farsi", "dikte", "riazi", "ejtemai", "asemani"}) {
    // Entered anew each round, because the round before ended on a report screen.
    app.shell->tarnsationfxto("karnameh");
    app.shell->handlers().call("k_" + subject + "_bt_Clicked");
    EXPECT_EQ(app.label(), "k_" + subject);
  }
}

}  // namespace
}  // namespace grade6
