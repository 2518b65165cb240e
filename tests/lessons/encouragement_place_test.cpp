// After a scoring the encouragement plays where it covers none of what the module and the player
// show: the pupil reads the closing text and the cheer together, and every tap still answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/module_assets.hpp"
#include "../support/temp_dir.hpp"
#include "lessons/encouragement_place.hpp"
#include "platform/render/renderer.hpp"
#include "player_fixture.hpp"
#include "tests/render/drawn_pixels.hpp"
#include "tests/support/row_names.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6 {
namespace {

using platform::DisplayObject;
using platform::Rect;
using testing::PlayerTest;

const std::array<double, 8> kBands{0, 30, 30, 60, 60, 90, 90, 0};

Rect stageBox(const DisplayObject& o) {
  const Rect& b = o.bounds();
  const platform::Point a = o.localToGlobal({b.x, b.y});
  const platform::Point z = o.localToGlobal({b.x + b.width, b.y + b.height});
  return {std::min(a.x, z.x), std::min(a.y, z.y), std::abs(z.x - a.x), std::abs(z.y - a.y)};
}

std::string describe(const Rect& r) {
  return "(" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " +
         std::to_string(int(r.width)) + "x" + std::to_string(int(r.height)) + ")";
}

// A picture asset of `side` x `side` pixels, for movie.picture.
std::string pictureAsset(int side) {
  g6test::TempDir dir;
  auto surface = platform::Surface::create(side, side);
  EXPECT_TRUE(surface.ok() && surface.value()->writePng(dir.path() / "p.png").ok());
  auto bytes = platform::readWholeFile(dir.path() / "p.png");
  EXPECT_TRUE(bytes.ok());
  return g6test::dataAddress("image/png", std::string(bytes->begin(), bytes->end()));
}

class EncouragementPlaceTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    for (int n = 1; n <= ExerciseScoring::kEncouragements; ++n)
      writeModule("orvin/grd06/tashvigh/t" + std::to_string(n), tools::encouragementDocument(n));
  }

  // Presses and releases the stage at the middle of `name` ("panel_mc.back": the panel's own).
  void tap(const std::string& name) {
    DisplayObject* o =
        name == "panel_mc.back" ? panel()->child("back") : app.stage.findVisible(name);
    ASSERT_NE(o, nullptr) << name;
    const platform::Point at = stageBox(*o).centre();
    app.stage.pointerDown(at);
    app.stage.pointerUp(at);
    app.stage.collect();
  }

  // The sample exercise of olum's lesson 3, answered to its closing text and scored.
  void finishSampleExercise() {
    writeModule(kModule, tools::movieDocument({"o_f3_i2", tools::ModuleKind::Exercise, "olum", 3}));
    open(kModule, "o_f3_i2", false);
    app.advance(3000);
    for (const char* answer : {"ok_1", "ok_2", "ok_3"}) {
      ASSERT_NO_FATAL_FAILURE(tap(answer));
      ASSERT_NO_FATAL_FAILURE(tap("next"));
    }
    ASSERT_FALSE(app.shell->state().myresult.empty());
    ASSERT_NE(app.stage.findVisible("done"), nullptr);
  }

  // What the pupil reads or taps besides the encouragement, each with where it is drawn: the
  // module's own labels, buttons and pictures (their pixels, the encouragement hidden) and the
  // player's controls on the stage (their boxes).
  std::vector<std::pair<std::string, Rect>> shown() {
    std::vector<std::pair<std::string, Rect>> boxes;
    platform::MovieLayer* encouragement = layer("loadert");
    encouragement->hide();
    for (const auto& child : layer()->children()) {
      if (!child->visible() || (child->kind() == DisplayObject::Kind::Picture &&
                                !child->hitEnabled()))  // the animation: the module's page
        continue;
      Rect box = g6test::drawnPixels(renderer, app.stage, *child).box;
      if (box.empty()) box = stageBox(*child);
      boxes.emplace_back("module's " + child->name(), box);
    }
    encouragement->show();
    for (const char* control : {"ps_bt", "ply_bt", "updnbt", "panel_mc.back", "back"}) {
      const std::string name = control;
      DisplayObject* o = name == "panel_mc.back" ? panel()->child("back")
                         : name == "back"        ? root().child("back")
                                                 : panel()->find(name);
      if (!o || !o->visibleOnDisplay()) continue;
      const Rect box = stageBox(*o);
      if (box.y + box.height > 0 && box.y < app.stage.height()) boxes.emplace_back(name, box);
    }
    return boxes;
  }

  // `others`: what shown() gave, where the module did not change since.
  void expectCoversNothing(std::vector<std::pair<std::string, Rect>> others = {}) {
    platform::MovieLayer* encouragement = layer("loadert");
    ASSERT_NE(encouragement, nullptr);
    ASSERT_TRUE(encouragement->ready());
    const Rect box = stageBox(*encouragement);
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, app.stage.width());
    EXPECT_LE(box.y + box.height, app.stage.height());
    if (others.empty()) others = shown();
    for (const auto& [name, other] : others)
      EXPECT_TRUE(g6test::apart(box, other))
          << "the encouragement " << describe(box) << " covers " << name << " " << describe(other);
  }

  platform::Renderer renderer;
};

// The closing text of the sample exercise and each of the nineteen sample encouragements: the
// cheer comes at the size it always had, below the text.
TEST_F(EncouragementPlaceTest, TheEncouragementCoversNoneOfTheModulesTextsAndButtons) {
  ASSERT_NO_FATAL_FAILURE(finishSampleExercise());
  app.advance(0);
  const auto closing = shown();
  for (int n = 1; n <= ExerciseScoring::kEncouragements; ++n) {
    SCOPED_TRACE("t" + std::to_string(n));
    if (n > 1) {  // scored again over the same closing text
      app.shell->scoring().setRandom([n] { return (n - 0.5) / ExerciseScoring::kEncouragements; });
      app.shell->scoring().evaluate(kBands);
      app.advance(0);
      ASSERT_TRUE(app.log.contains("orvin/grd06/tashvigh/t" + std::to_string(n) + ".movie"));
    }
    ASSERT_NO_FATAL_FAILURE(expectCoversNothing(closing));
    EXPECT_DOUBLE_EQ(layer("loadert")->scaleX(), EncouragementPlace::kMaxScale);
    EXPECT_GT(layer("loadert")->y(), stageBox(*app.stage.findVisible("done")).y);
  }
}

struct Crowd {
  const char* name;
  std::string script;  // the module's, run when it is ready
  bool seekbar;
  std::string encouragement;
  double leastScale = 0.5;
  const char* hidden = "";  // a control of the module the test hides: nothing of it is shown
};

void PrintTo(const Crowd& c, std::ostream* os) {
  *os << c.name;
}

class EncouragementCrowdTest : public EncouragementPlaceTest,
                               public ::testing::WithParamInterface<Crowd> {};

// Modules that leave less room: the encouragement comes smaller where needed, and where nothing is.
TEST_P(EncouragementCrowdTest, TheEncouragementCoversNothingOfAModuleThatLeavesLessRoom) {
  const Crowd& c = GetParam();
  if (!c.encouragement.empty()) writeModule("orvin/grd06/tashvigh/t1", c.encouragement);
  std::string document = movie(100, c.script);
  if (c.script.find("'shape'") != std::string::npos)
    document.insert(document.find(R"("frames": 100)") + 13,
                    R"(, "assets": {"shape": ")" + pictureAsset(100) + "\"}");
  writeModule(kModule, document);
  open(kModule, "o_f3_i2", c.seekbar);
  if (*c.hidden) layer()->child(c.hidden)->hide();
  app.shell->scoring().evaluate(kBands);
  app.advance(0);
  ASSERT_NO_FATAL_FAILURE(expectCoversNothing());
  EXPECT_GE(layer("loadert")->scaleX(), c.leastScale);
}

std::string buttons(int rows, int columns, int x, int y, int width, int height, int step) {
  std::string script;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      script += "movie.button('b" + std::to_string(row) + std::to_string(column) + "', " +
                std::to_string(x + step * column) + ", " + std::to_string(y + step * row) + ", " +
                std::to_string(width) + ", " + std::to_string(height) + ", 'دکمه') ";
  return script;
}

INSTANTIATE_TEST_SUITE_P(
    Modules, EncouragementCrowdTest,
    ::testing::Values(
        // The sample's closing text with the panel raised for the seek bar.
        Crowd{"closing_text_seek_bar_shown",
              "movie.label('done', 400, 200, 'به ۳ از ۳ پرسش در بار اول درست جواب دادی.') "
              "movie.label('praise', 400, 260, 'آفرین! همه را در بار اول درست جواب دادی.')",
              true, ""},
        // Pictures down the left side, a label under the top: room below it at the right.
        Crowd{"pictures_down_the_left",
              "for i = 0, 4 do movie.picture('p' .. i, 'shape', 20, 20 + 110 * i, 150, 100) end "
              "movie.label('side', 500, 150, 'نام هر شکل را روی آن بکش')",
              false, ""},
        // A button over the lower half, hidden: the cheer at full size where it would be.
        Crowd{"a_hidden_button", "movie.button('cover', 0, 250, 800, 350, 'x')", false, "",
              EncouragementPlace::kMaxScale, "cover"},
        // Buttons over the left half: room only at the right, for a cheer of the module's size.
        Crowd{"room_only_at_the_right", buttons(5, 3, 20, 20, 100, 80, 110), false,
              R"M({"movie": 1, "width": 800, "height": 600, "frames": 30,)M"
              R"M( "script": "movie.label('cheer', 400, 300, 'آفرین!')"})M"}),
    g6test::byName);

// While the encouragement plays, the player's buttons answer the finger: pause stops the
// module, and back leaves at once.
TEST_F(EncouragementPlaceTest, EveryTapAnswersWhileTheEncouragementPlays) {
  ASSERT_NO_FATAL_FAILURE(finishSampleExercise());
  app.advance(500);
  ASSERT_TRUE(layer("loadert")->ready());
  app.shell->player().ply_Clicked();
  ASSERT_NO_FATAL_FAILURE(tap("ps_bt"));
  EXPECT_FALSE(layer()->playing());
  ASSERT_NO_FATAL_FAILURE(tap("panel_mc.back"));
  EXPECT_EQ(app.label(), "p5_3");
}

// The panel raised or lowered while the encouragement plays: it makes way.
TEST_F(EncouragementPlaceTest, TheEncouragementMakesWayForThePanel) {
  ASSERT_NO_FATAL_FAILURE(finishSampleExercise());
  app.advance(0);
  for (double panelY : {ModulePlayer::kPanelLoweredY, ModulePlayer::kPanelSeekBarY}) {
    SCOPED_TRACE(panelY);
    app.shell->player().updnbt_Clicked();
    ASSERT_DOUBLE_EQ(panel()->y(), panelY);
    ASSERT_NO_FATAL_FAILURE(expectCoversNothing());
    // Its own cheer is no obstacle to it: lowered, the panel leaves room under the closing text
    // for nearly its full size.
    if (panelY == ModulePlayer::kPanelLoweredY) EXPECT_GE(layer("loadert")->scaleX(), 1.0);
  }
}

// A module with buttons over all of its page leaves the encouragement nowhere free: it comes
// where it covers least, and the buttons under it still take their taps.
TEST_F(EncouragementPlaceTest, UnderAnEncouragementWithNowhereFreeTheModuleStillTakesTaps) {
  writeModule("orvin/grd06/tashvigh/t1", movie(30, "movie.label('cheer', 400, 300, 'آفرین!')"));
  writeModule(kModule, movie(100, "function on_tap(name) movie.label('tapped', 400, 5, name) end " +
                                      buttons(6, 8, 0, 0, 100, 100, 100)));
  open();
  app.shell->scoring().evaluate(kBands);
  app.advance(0);
  platform::MovieLayer* encouragement = layer("loadert");
  ASSERT_TRUE(encouragement && encouragement->ready());
  const Rect box = stageBox(*encouragement);
  std::string covered;
  for (const auto& child : layer()->children())
    if (child->kind() == DisplayObject::Kind::Button && box.contains(stageBox(*child).centre()))
      covered = child->name();
  ASSERT_FALSE(covered.empty()) << describe(box);
  ASSERT_NO_FATAL_FAILURE(tap(covered));
  auto* tapped = dynamic_cast<platform::TextField*>(layer()->child("tapped"));
  ASSERT_NE(tapped, nullptr);
  EXPECT_EQ(tapped->text(), covered);
}

}  // namespace
}  // namespace grade6
