#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "app/main_menu.hpp"
#include "app_harness.hpp"
#include "platform/display/controls.hpp"
#include "tests/support/row_names.hpp"

namespace grade6 {
namespace {

class CarouselTest : public ::testing::Test {
 public:
  void SetUp() override { app.startToMainMenu(); }
  void makePacksReady() {
    ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/tashvigh"));
    ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/tizer"));
  }
  platform::Point centreOf(const std::string& name) {
    auto* planet = app.stage.root().find(name);
    return planet->localToGlobal({0, 0});
  }
  void tap(const std::string& name) {
    auto* control = app.stage.findVisible(name);
    ASSERT_NE(control, nullptr) << name;
    auto at = control->localToGlobal(control->bounds().centre());
    app.stage.pointerDown(at);
    app.stage.pointerUp(at);
  }
  MainMenu& menu() { return app.shell->mainMenu(); }
  AppState& state() { return app.shell->state(); }
  AppShell& shell() { return *app.shell; }

  testing::AppHarness app;
};

TEST_F(CarouselTest, NinePlanetsOneScreenApartAndTheGlideCoversAFifthPerTick) {
  platform::Container* holder = menu().holder();
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->children().size(), 9u);
  for (int n = 1; n <= 9; ++n) {
    auto* planet = holder->child("PLANET" + std::to_string(n));
    EXPECT_DOUBLE_EQ(planet->x(), 1000.0 * (n - 1) + 500);
    EXPECT_DOUBLE_EQ(planet->y(), 360);
  }
  state().index = 6;
  for (double expected : {1200.0, 2160.0, 2928.0}) {
    app.loop.advanceOneFrame();
    EXPECT_DOUBLE_EQ(state().currentX, expected);
    EXPECT_DOUBLE_EQ(holder->window()->x, expected);
  }
}

TEST_F(CarouselTest, SwipesStopAtTheFirstAndLastPlanetAndAlwaysPlayTheSound) {
  app.stage.swipe(1);
  EXPECT_EQ(state().index, 0);
  app.stage.swipe(0);
  EXPECT_EQ(state().index, 0);
  for (int i = 0; i < 10; ++i) app.stage.swipe(-1);
  EXPECT_EQ(state().index, 8);
  app.stage.swipe(1);
  EXPECT_EQ(state().index, 7);
  std::vector<std::string> expected{"vp1", "vp1", "vp2", "vp3", "vp4", "vp5", "vp6",
                                    "vp7", "vp8", "vp9", "vp9", "vp9", "vp8"};
  EXPECT_EQ(app.sound.played(), expected);
}

struct TapCase {
  double dx;
  bool opens;
};

class PlanetTapTest : public CarouselTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PlanetTapTest, AReleaseWithinTenPixelsOfThePressIsATap) {
  makePacksReady();
  platform::Point at = centreOf("PLANET1");
  app.stage.pointerDown(at);
  app.stage.pointerUp({at.x + GetParam().dx, at.y});
  EXPECT_EQ(app.label(), GetParam().opens ? "PLANET1" : "maina");
  if (GetParam().opens) {
    EXPECT_EQ(menu().holder(), nullptr);
    EXPECT_FALSE(app.loop.frameTicked().connected("loop"));
    EXPECT_FALSE(app.stage.swiped().connected("onSwipe"));
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, PlanetTapTest,
                         ::testing::Values(TapCase{0, true}, TapCase{9.9, true},
                                           TapCase{-9.9, true}, TapCase{10, false},
                                           TapCase{-10, false}, TapCase{40, false}),
                         // TapCase{-9.9, true} as "left_9_9_taps".
                         [](const auto& info) {
                           std::ostringstream dx;
                           dx << (info.param.dx < 0 ? "left_" : "right_")
                              << std::abs(info.param.dx);
                           return g6test::rowNameOf(dx.str()) +
                                  (info.param.opens ? "_taps" : "_is_no_tap");
                         });

TEST_F(CarouselTest, AReleaseWithoutAPressIsNoTapAndNoPlanetOpensWithoutThePacks) {
  makePacksReady();
  app.stage.pointerUp(centreOf("PLANET1"));
  EXPECT_EQ(app.label(), "maina");
  ASSERT_TRUE(app.storage.removeFile("orvin/grd06/tizer"));
  app.stage.pointerDown(centreOf("PLANET1"));
  app.stage.pointerUp(centreOf("PLANET1"));
  EXPECT_EQ(app.label(), "maina");
  EXPECT_TRUE(app.loop.frameTicked().connected("loop"));
}

TEST_F(CarouselTest, BackFromPlanetSevenGlidesFromTheFirstPlanetToTheSeventh) {
  makePacksReady();
  app.shell->tarnsationfxto("PLANET7");
  app.shell->back_Clicked();
  EXPECT_EQ(state().index, 6);
  EXPECT_DOUBLE_EQ(state().currentX, 0);
  app.advance(3000);
  EXPECT_NEAR(state().currentX, 6000, 0.5);
  platform::Point centre{500, 360};
  EXPECT_EQ(app.stage.root().hitTest(centre)->name(), "PLANET7");
  app.stage.pointerDown(centre);
  app.stage.pointerUp(centre);
  EXPECT_EQ(app.label(), "PLANET7");
}

TEST_F(CarouselTest, ReEnteringTheMenuKeepsOneOfEachHandlerAndOneStrip) {
  app.shell->home_Clicked();
  app.shell->home_Clicked();
  int strips = 0;
  for (const auto& child : app.stage.root().children()) strips += child->name() == "holder";
  EXPECT_EQ(strips, 1);
  EXPECT_EQ(app.loop.frameTicked().size(), 3u);  // the timeline, removeBgLoader and loop
}

TEST_F(CarouselTest, TheReportCardButtonOpensTheReportCardOnlyWhenThePacksAreReady) {
  tap("karnameh");
  EXPECT_EQ(app.label(), "maina");
  EXPECT_NE(menu().holder(), nullptr);
  EXPECT_TRUE(app.loop.frameTicked().connected("loop"));
  makePacksReady();
  tap("karnameh");
  EXPECT_EQ(app.label(), "karnameh");
}

TEST_F(CarouselTest, ExitControlQuits) {
  auto* exit = app.stage.findVisible("exit_app");
  ASSERT_NE(exit, nullptr);
  auto at = exit->localToGlobal(exit->bounds().centre());
  app.stage.pointerDown(at);
  app.stage.pointerUp(at);
  EXPECT_TRUE(app.loop.quitting());
}

struct LeaveRoad {
  const char* name;
  std::function<void(CarouselTest&)> take;
};

void PrintTo(const LeaveRoad& road, std::ostream* os) {
  *os << road.name;
}

class LeaveTest : public CarouselTest, public ::testing::WithParamInterface<LeaveRoad> {};

// The carousel never outlives the menu: after leaving it by any road, neither a swipe nor a
// frame tick moves it, and nothing of it stays on the display.
TEST_P(LeaveTest, TheCarouselIsTornDownWhicheverWayTheMenuIsLeft) {
  makePacksReady();
  GetParam().take(*this);
  ASSERT_NE(app.label(), "maina");
  EXPECT_EQ(menu().holder(), nullptr);
  EXPECT_EQ(app.stage.root().find("holder"), nullptr);
  EXPECT_FALSE(app.loop.frameTicked().connected("loop"));
  EXPECT_FALSE(app.stage.swiped().connected("onSwipe"));
  auto sounds = app.sound.played().size();
  app.stage.swipe(-1);
  EXPECT_EQ(state().index, 0);
  EXPECT_EQ(app.sound.played().size(), sounds);
  state().index = 5;
  app.advance(1000);
  EXPECT_DOUBLE_EQ(state().currentX, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LeaveTest,
    ::testing::Values(
        LeaveRoad{"planet", [](CarouselTest& t) { t.tap("PLANET1"); }},
        LeaveRoad{"report_card", [](CarouselTest& t) { t.tap("karnameh"); }},
        LeaveRoad{"subject_by_label", [](CarouselTest& t) { t.shell().tarnsationfxto("PLANET3"); }},
        LeaveRoad{"lesson_by_label", [](CarouselTest& t) { t.shell().tarnsationfxto("p5_3"); }},
        LeaveRoad{"player_by_label", [](CarouselTest& t) { t.shell().tarnsationfxto("loader"); }},
        LeaveRoad{"handler",
                  [](CarouselTest& t) {
                    t.shell().handlers().call("tarnsationfxto", HandlerCall{nullptr, {"k_olum"}});
                  }}),
    g6test::byName);

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

// The arrows swipe as the gesture does, at both ends too, and the dots follow `index`.
TEST_F(CarouselTest, TheArrowsSwipeAndTheDotsMarkThePlanet) {
  auto markedDots = [&] {
    std::string marked;
    for (int n = 1; n <= 9; ++n)
      if (auto* dot = app.stage.screen().findAs<platform::Clip>("menu_dot" + std::to_string(n)))
        marked += dot->state() == 2 ? std::to_string(n) : "";
      else
        marked += "?";
    return marked;
  };
  EXPECT_EQ(markedDots(), "1");
  tap("menu_prev");  // on the first planet: stays, plays its sound again
  tap("menu_next");
  tap("menu_next");
  EXPECT_EQ(state().index, 2);
  EXPECT_EQ(markedDots(), "3");
  tap("menu_prev");
  EXPECT_EQ(state().index, 1);
  EXPECT_EQ(markedDots(), "2");
  EXPECT_EQ(app.sound.played(), (std::vector<std::string>{"vp1", "vp2", "vp3", "vp2"}));
  for (int i = 0; i < 9; ++i) tap("menu_next");
  EXPECT_EQ(state().index, 8);
  EXPECT_EQ(markedDots(), "9");
  EXPECT_EQ(app.sound.played().back(), "vp9");
  // The label stays: the arrows move the strip, they open nothing.
  EXPECT_EQ(app.label(), "maina");
}

// Back from a subject screen opens the menu with that planet's dot marked.
TEST_F(CarouselTest, TheDotOfThePlanetComeBackFromIsMarked) {
  makePacksReady();
  shell().tarnsationfxto("PLANET7");
  app.stage.pressKey(platform::Key::Back);
  ASSERT_EQ(app.label(), "maina");
  auto* dot = app.stage.screen().findAs<platform::Clip>("menu_dot7");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->state(), 2);
  EXPECT_EQ(app.stage.screen().findAs<platform::Clip>("menu_dot1")->state(), 1);
}

}  // namespace
}  // namespace grade6
