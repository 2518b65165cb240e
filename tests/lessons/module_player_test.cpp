#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "../support/module_assets.hpp"
#include "lessons/player_layout.hpp"
#include "player_fixture.hpp"

namespace grade6 {
namespace {

using testing::PlayerTest;

TEST_F(PlayerTest, OpeningShowsTheModuleUnderThePanelAndStartsTheTimer) {
  writeModule(kModule, movie(100));
  app.shell->tarnsationfxto("p5_3");
  app.shell->state().timedone = 7;
  app.shell->player().openModule(kModule, "o_f3_i2", false);
  EXPECT_EQ(app.label(), "loader");
  EXPECT_EQ(app.shell->state().backmenu, "p5_3");
  EXPECT_EQ(app.shell->state().timedone, 0);
  EXPECT_EQ(aboveScreen(), (std::vector<std::string>{"loader", "panel_mc", "back"}));
  ASSERT_NE(layer(), nullptr);
  EXPECT_FALSE(layer()->ready());  // the ready notice comes on a later event
  EXPECT_DOUBLE_EQ(layer()->scaleX(), player_layout::kModuleScale);
  EXPECT_DOUBLE_EQ(layer()->x(), player_layout::kModuleX);
  EXPECT_TRUE(app.shell->state().moduleBytes.empty());
  app.advance(0);
  EXPECT_TRUE(layer()->ready());
  app.advance(3000);
  EXPECT_EQ(app.shell->state().timedone, 3);
}

struct Layout {
  bool seekbar;
  double panelY, backY;
};

class PlayerLayoutTest : public PlayerTest, public ::testing::WithParamInterface<Layout> {};

// The toggle moves the panel between raised and lowered; it never returns it to where it stands
// without the seek bar.
TEST_P(PlayerLayoutTest, PanelAndBackButtonFollowTheSeekBarFlagAndTheToggle) {
  writeModule(kModule, movie(10));
  open(kModule, "", GetParam().seekbar);
  EXPECT_DOUBLE_EQ(panel()->y(), GetParam().panelY);
  EXPECT_DOUBLE_EQ(root().child("back")->y(), GetParam().backY);
  auto* toggle = panel()->findAs<platform::Clip>("updnbt");
  EXPECT_EQ(toggle->state(), 1);
  std::vector<double> ys;
  for (int i = 0; i < 3; ++i) {
    app.shell->handlers().call("updnbt_Clicked");
    ys.push_back(panel()->y());
  }
  EXPECT_EQ(ys, (std::vector<double>{player_layout::kPanelLoweredY, player_layout::kPanelSeekBarY,
                                     player_layout::kPanelLoweredY}));
  EXPECT_EQ(toggle->state(), 2);
}

INSTANTIATE_TEST_SUITE_P(Flag, PlayerLayoutTest,
                         ::testing::Values(Layout{true, player_layout::kPanelSeekBarY,
                                                  ModulePlayer::kBackSeekBarY},
                                           Layout{false, player_layout::kPanelNoSeekBarY,
                                                  ModulePlayer::kBackNoSeekBarY}),
                         [](const auto& info) {
                           return info.param.seekbar ? "with_seek_bar" : "without_seek_bar";
                         });

class SeekTest : public PlayerTest {
 protected:
  // Drags the knob through the stage to `x` of the seek bar and lets go.
  void seekTo(double x) {
    auto* bar = dynamic_cast<platform::Container*>(panel()->find("prog_mc"));
    platform::Point from = knob()->localToGlobal(knob()->bounds().centre());
    app.stage.pointerDown(from);
    app.stage.pointerMove(bar->localToGlobal({x, from.y}));
    app.stage.pointerUp(bar->localToGlobal({x, from.y}));
  }
};

TEST_F(SeekTest, ReleasingTheKnobSendsTheModuleToItsShareOfTheFramesAndPlaysOn) {
  writeModule(kModule, movie(100));
  open();
  app.shell->player().ps_Clicked();  // paused: a seek plays on all the same
  struct Case {
    double x;
    int frame;
  };
  // At 7 % and 88 % the share of the track comes out a hair short of the frame.
  for (Case c : {Case{361.05, 50}, Case{541.575, 75}, Case{0, 1}, Case{722.1, 100},
                 Case{722.1 * 0.07, 7}, Case{722.1 * 0.88, 88}}) {
    seekTo(c.x);
    EXPECT_EQ(layer()->frame(), c.frame) << c.x;
    EXPECT_TRUE(layer()->playing() || c.frame == 100) << c.x;
    EXPECT_FALSE(app.stage.dragging());
  }
}

// Before the ready notice, and for a module that never gets one, the knob is not dragged.
TEST_F(SeekTest, TheKnobStaysBeforeTheModuleIsReady) {
  writeModule(kModule, "not a movie");
  open();
  ASSERT_EQ(layer()->state(), platform::MovieLayer::State::Empty);
  const double rest = knob()->x();
  seekTo(400);
  EXPECT_DOUBLE_EQ(knob()->x(), rest);

  writeModule(kModule, movie(100));
  app.shell->tarnsationfxto("p5_3");
  app.shell->player().openModule(kModule, "o_f3_i2", false);
  ASSERT_EQ(layer()->state(), platform::MovieLayer::State::Loading);
  seekTo(400);
  EXPECT_DOUBLE_EQ(knob()->x(), rest);
  EXPECT_FALSE(app.stage.dragging());
  app.advance(0);
  EXPECT_EQ(layer()->frame(), 1);
}

TEST_F(SeekTest, TheKnobFollowsPlaybackAndAOneFrameModuleStopsAtOnce) {
  writeModule(kModule, movie(1));
  open();
  app.advance(100);
  EXPECT_FALSE(layer()->playing());
  EXPECT_DOUBLE_EQ(knob()->x(), 722.1);

  writeModule(kModule, movie(100));
  open();
  app.advance(1000);
  app.shell->player().ps_Clicked();
  app.advance(100);  // the knob catches up with the frame shown
  EXPECT_GT(layer()->frame(), 20);
  EXPECT_NEAR(knob()->x(), 722.1 * layer()->frame() / 100, 1e-9);
}

TEST_F(PlayerTest, PauseAndPlayStopAndResumeTheModuleButNotTheTimer) {
  writeModule(kModule, movie(100));
  open();
  app.shell->player().ps_Clicked();
  int frame = layer()->frame();
  app.advance(2000);
  EXPECT_EQ(layer()->frame(), frame);
  EXPECT_EQ(app.shell->state().timedone, 2);
  app.shell->player().ply_Clicked();
  app.advance(500);
  EXPECT_GT(layer()->frame(), frame);
}

// What the player showed goes, whichever way it is left.
TEST_F(PlayerTest, LeavingByBackOrHomeLeavesNothingOfThePlayer) {
  writeModule(kModule, movie(100));
  writeEncouragements();
  for (const char* way : {"back", "home", "back while encouraged"}) {
    SCOPED_TRACE(way);
    open();
    if (std::string(way) == "back while encouraged") {
      app.shell->scoring().evaluate({0, 30, 30, 60, 60, 90, 90, 0});
      app.advance(0);
      ASSERT_EQ(aboveScreen(), (std::vector<std::string>{"loader", "panel_mc", "back", "loadert"}));
      EXPECT_TRUE(layer("loadert")->ready());
    }
    int stops = app.sound.stops();
    if (std::string(way) == "home")
      app.shell->home_Clicked();
    else
      app.shell->back_Clicked();
    app.advance(0);
    EXPECT_EQ(app.label(), std::string(way) == "home" ? "maina" : "p5_3");
    EXPECT_TRUE(aboveScreen().empty());
    EXPECT_EQ(app.sound.stops(), stops + 1);
    EXPECT_FALSE(app.shell->state().myTimer->running());
    EXPECT_FALSE(app.loop.frameTicked().connected("trackPlayback"));
    EXPECT_EQ(app.shell->state().loader->state(), platform::MovieLayer::State::Empty);
    EXPECT_EQ(app.shell->state().loadert->state(), platform::MovieLayer::State::Empty);
  }
}

// A module in the middle of its sounds and of an answer's: whichever way the player is left,
// nothing it started plays on, and nothing more starts.
TEST_F(PlayerTest, LeavingMidSoundLeavesNothingPlaying) {
  const std::string document =
      R"({"movie": 1, "width": 800, "height": 600, "frames": 100, "assets": {"talk": ")" +
      g6test::dataAddress("audio/wav", g6test::silentWav(2)) + R"("}, "script": ")" +
      "movie.button('a', 0, 0, 80, 60, 'x') "
      "function on_frame(n) movie.sound('talk') movie.mark('a', 'right') "
      "if n == 3 and leave then app.home() end end" +
      R"("})";
  for (const char* way : {"back", "home", "app.home() from the script"}) {
    SCOPED_TRACE(way);
    const std::string w = way;
    writeModule(kModule, w == "app.home() from the script"
                             ? std::string(document).replace(document.find("leave then"), 5, "true")
                             : document);
    open();
    app.advance(40);
    ASSERT_GT(app.sound.playing(), 0);
    ASSERT_EQ(app.sound.played().back(), "right");
    if (w == "back") app.shell->back_Clicked();
    if (w == "home") app.shell->home_Clicked();
    if (w != "app.home() from the script") EXPECT_EQ(app.sound.playing(), 0);
    app.advance(500);
    EXPECT_EQ(app.label(), w == "back" ? "p5_3" : "maina");
    EXPECT_EQ(app.sound.playing(), 0);
    EXPECT_EQ(app.sound.playingDecoded(), 0);
    std::size_t played = app.sound.played().size();
    app.advance(500);
    EXPECT_EQ(app.sound.played().size(), played);
  }
}

TEST_F(PlayerTest, AModuleFoundNowhereIsNotReadAndThePlayerStillLeaves) {
  open("orvin/grd06/olum/f3/o_f3_i9", "o_f3_i9");
  EXPECT_EQ(app.label(), "loader");
  EXPECT_EQ(app.log.count("module not found: orvin/grd06/olum/f3/o_f3_i9"), 1);
  EXPECT_EQ(layer()->state(), platform::MovieLayer::State::Empty);
  app.shell->handlers().call("back_Clicked");
  EXPECT_EQ(app.label(), "p5_3");
  EXPECT_TRUE(aboveScreen().empty());
}

TEST_F(PlayerTest, ModulesAreLookedForOnRemovableStorageAfterPrivateStorage) {
  auto card = app.dir.path() / "card";
  app.shell->player().setRemovableFolders({app.dir.path() / "empty", card});
  std::filesystem::create_directories(card / "orvin/grd06/olum/f3");
  std::ofstream(card / "orvin/grd06/olum/f3/o_f3_i2.movie") << movie(42);
  open();
  ASSERT_TRUE(layer()->ready());
  EXPECT_EQ(layer()->frameCount(), 42);
  writeModule(kModule, movie(7));
  open();
  EXPECT_EQ(layer()->frameCount(), 7);
}

TEST_F(PlayerTest, AModuleCallingHomeTearsItselfDown) {
  writeModule(kModule, movie(10, "function on_frame(n) if n == 3 then app.home() end end"));
  open();
  app.advance(500);
  EXPECT_EQ(app.label(), "maina");
  EXPECT_TRUE(aboveScreen().empty());
}

// A module's script is stopped by its sandbox; the player and its back buttons go on.
TEST_F(PlayerTest, AScriptTheSandboxStopsLeavesThePlayerWorking) {
  for (const char* script : {"os.execute('touch /tmp/g6-pwned')", "io.open('/etc/passwd')",
                             "require('os')", "load('x = 1')()", "while true do end",
                             "local t = {} while true do t[#t + 1] = string.rep('x', 1000) end"}) {
    SCOPED_TRACE(script);
    writeModule(kModule, movie(100, script));
    open();
    ASSERT_TRUE(layer()->ready());
    EXPECT_FALSE(layer()->scriptRunning());
    EXPECT_TRUE(app.log.lines().back().find("script stopped") != std::string::npos)
        << app.log.lines().back();
    app.advance(100);
    EXPECT_TRUE(layer()->playing());
    app.shell->back_Clicked();
    EXPECT_EQ(app.label(), "p5_3");
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/g6-pwned"));
}

}  // namespace
}  // namespace grade6
