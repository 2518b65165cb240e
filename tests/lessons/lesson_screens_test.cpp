#include "lessons/lesson_screens.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_bridge.hpp"
#include "art/screens.hpp"
#include "lessons/lesson_items.hpp"
#include "lessons/module_player.hpp"
#include "platform/headless/driver.hpp"
#include "tests/app/app_harness.hpp"

namespace grade6 {
namespace {

using testing::AppHarness;

class LessonScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { app.startToMainMenu(); }

  void score(const std::string& testId, const std::string& value) {
    app.shell->database().WriteScore(testId, value);
    app.shell->database().readScore();
  }

  // Presses and releases at the centre of the visible control, as a finger does.
  bool tap(const std::string& name) {
    platform::DisplayObject* control = app.stage.findVisible(name);
    if (!control) return false;
    platform::Point centre = control->localToGlobal(control->bounds().centre());
    app.stage.pointerDown(centre);
    app.stage.pointerUp(centre);
    return true;
  }

  // The state of the star display on the stage; 0 when there is none.
  int stars(const std::string& name) {
    auto* clip = app.stage.screen().findAs<platform::Clip>(name);
    return clip ? clip->state() : 0;
  }

  // Every star display on the stage, by name.
  std::map<std::string, int> allStars() {
    std::map<std::string, int> states;
    app.stage.screen().forEachDescendant([&](platform::DisplayObject& object) {
      if (auto* clip = dynamic_cast<platform::Clip*>(&object))
        states[clip->name()] = clip->state();
    });
    return states;
  }

  ModulePlayer& player() { return app.shell->player(); }

  AppHarness app;
};

TEST_F(LessonScreensTest, EnteringAPageShowsEachExerciseScoreAndPagesShowNothingElse) {
  score("o_f3_i1", "");
  score("o_f3_i2", "3");
  score("o_f4_i1", "4");  // another lesson's score stays off this page
  app.shell->tarnsationfxto("p5_3");
  const std::map<std::string, int> expected = {{"o_f3_s1", 1}, {"o_f3_s2", 4}};
  EXPECT_EQ(allStars(), expected);

  score("r_f1_i1", "1");
  score("r_f1_i10", "2");
  app.shell->tarnsationfxto("p6_1");
  EXPECT_EQ(stars("r_f1_s1"), 2);
  EXPECT_EQ(stars("r_f1_s2"), 1);  // never scored
  EXPECT_EQ(stars("r_f1_s10"), 3);
  EXPECT_EQ(allStars().size(), 10u);
}

TEST_F(LessonScreensTest, StarsStayWhileThePageIsShownAndEachEntryOrPageTurnRefreshesThem) {
  app.shell->tarnsationfxto("p5_3");
  score("o_f3_i2", "3");
  EXPECT_EQ(stars("o_f3_s2"), 1);
  app.shell->tarnsationfxto("p5_3");
  EXPECT_EQ(stars("o_f3_s2"), 4);
  EXPECT_EQ(stars("o_f3_s1"), 1);

  app.shell->tarnsationfxto("p6_1");
  ASSERT_TRUE(tap("bnext"));
  EXPECT_EQ(stars("r_f1_s11"), 1);
  score("r_f1_i11", "4");
  ASSERT_TRUE(tap("bnext1"));
  ASSERT_TRUE(tap("bbback"));
  EXPECT_EQ(stars("r_f1_s11"), 5);
}

TEST_F(LessonScreensTest, AQuizScoreChangesNoStarDisplay) {
  score("o_f10_i1", "2");
  app.shell->tarnsationfxto("p5_10");
  const std::map<std::string, int> before = allStars();
  score("o_f10_az1", "4");
  app.shell->tarnsationfxto("p5_10");
  EXPECT_EQ(allStars(), before);
  EXPECT_EQ(before.size(), 2u);
}

struct OpenCase {
  const char* page;  // the label of the page that shows the item
  const char* control;
  const char* modulePath;
  const char* testId;
  bool seekBar;
};

class ItemHandlerTest : public LessonScreensTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ItemHandlerTest, ATapOpensTheModuleAndThePlayerReturnsToThePage) {
  const OpenCase& c = GetParam();
  app.shell->tarnsationfxto(c.page);
  ASSERT_TRUE(tap(c.control));
  EXPECT_EQ(app.label(), "loader");
  EXPECT_EQ(player().modulePath(), c.modulePath);
  EXPECT_EQ(player().testid(), c.testId);
  EXPECT_EQ(player().seekbarflag(), c.seekBar);
  EXPECT_EQ(app.shell->state().backmenu, c.page);
  app.shell->gotobacksatage("loader");
  EXPECT_EQ(app.label(), c.page);
  EXPECT_NE(app.stage.findVisible(c.control), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ItemHandlerTest,
    ::testing::Values(
        OpenCase{"p5_3", "o_f3_a1", "orvin/grd06/olum/f3/o_f3_a1", "", true},
        OpenCase{"p5_3", "o_f3_i2", "orvin/grd06/olum/f3/o_f3_i2", "o_f3_i2", false},
        OpenCase{"p5_10", "o_f10_az1", "orvin/grd06/olum/f10/o_f10_az1", "o_f10_az1", false},
        OpenCase{"p4_6", "d_f6_a1", "orvin/grd06/dikte/f6/d_f6_a1", "", false},
        OpenCase{"p1_1", "namaz_s_a1", "orvin/grd06/qoran/f1/namaz_s_a1", "", true},
        OpenCase{"p1_2", "q_f2_a2", "orvin/grd06/qoran/f2/q_f2_a2", "", false},
        OpenCase{"p3_5", "sh_f5_a1", "orvin/grd06/sher/sh_f5_a1", "", true},
        OpenCase{"p8_10", "tb_f10_a1", "orvin/grd06/talebox/tb_f10_a1", "", false},
        OpenCase{"p6_1_2", "r_f1_i17", "orvin/grd06/Riazi/f1/r_f1_i17", "r_f1_i17", false},
        OpenCase{"p6_1_3", "r_f1_i30", "orvin/grd06/Riazi/f1/r_f1_i30", "r_f1_i30", false},
        OpenCase{"p6_7_2", "r_f7_i7", "orvin/grd06/Riazi/f7/r_f7_i7", "r_f7_i7", false}),
    [](const auto& info) { return std::string(info.param.control); });

TEST_F(LessonScreensTest, RiaziPagesTurnBothWaysAndBackLeadsToTheSubjectScreen) {
  app.shell->tarnsationfxto("p6_1");
  EXPECT_EQ(app.stage.findVisible("bback"), nullptr);
  ASSERT_TRUE(tap("bnext"));
  EXPECT_EQ(app.label(), "p6_1_2");
  for (int k = 11; k <= 20; ++k) {
    EXPECT_NE(app.stage.findVisible("r_f1_i" + std::to_string(k)), nullptr) << k;
    EXPECT_EQ(stars("r_f1_s" + std::to_string(k)), 1) << k;
  }
  EXPECT_EQ(app.stage.findVisible("r_f1_i10"), nullptr);
  EXPECT_EQ(app.stage.findVisible("r_f1_i21"), nullptr);

  ASSERT_TRUE(tap("bback"));
  EXPECT_EQ(app.label(), "p6_1");
  ASSERT_TRUE(tap("bnext"));
  ASSERT_TRUE(tap("bnext1"));
  EXPECT_EQ(app.label(), "p6_1_3");
  ASSERT_TRUE(tap("back"));
  EXPECT_EQ(app.label(), "PLANET6");

  // A module opened on page 2 returns to page 2, and back from there still leads to PLANET6.
  app.shell->tarnsationfxto("p6_5");
  ASSERT_TRUE(tap("bnext4"));
  ASSERT_TRUE(tap("r_f5_i21"));
  app.shell->gotobacksatage("loader");
  EXPECT_EQ(app.label(), "p6_5_2");
  ASSERT_TRUE(tap("back"));
  EXPECT_EQ(app.label(), "PLANET6");
}

class SubjectScreenModuleTest : public LessonScreensTest {};

TEST_F(SubjectScreenModuleTest, AMissingModuleFileMakesTheTapDoNothing) {
  app.shell->tarnsationfxto("PLANET5");
  ASSERT_TRUE(tap("sh_olum2"));
  EXPECT_EQ(app.label(), "PLANET5");
  EXPECT_EQ(player().modulePath(), "");
  EXPECT_EQ(app.shell->state().myTimer->running(), false);
}

TEST_F(SubjectScreenModuleTest, AStoredModuleOpensWithoutTestIdOrSeekBar) {
  ASSERT_TRUE(app.storage.writeFile("orvin/grd06/olum/sher/sh_olum2.movie", {'{', '}'}).ok());
  // Only the module file counts: another one's file or the folder alone opens nothing.
  app.shell->tarnsationfxto("PLANET5");
  ASSERT_TRUE(tap("sh_olum1"));
  EXPECT_EQ(app.label(), "PLANET5");
  ASSERT_TRUE(tap("sh_olum2"));
  EXPECT_EQ(app.label(), "loader");
  EXPECT_EQ(player().modulePath(), "orvin/grd06/olum/sher/sh_olum2");
  EXPECT_EQ(player().testid(), "");
  EXPECT_FALSE(player().seekbarflag());
  EXPECT_EQ(app.shell->state().backmenu, "PLANET5");
  app.shell->gotobacksatage("loader");
  EXPECT_EQ(app.label(), "PLANET5");
}

bool overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

platform::Rect onStage(const platform::DisplayObject& control) {
  const platform::Rect b = control.bounds();
  const platform::Point origin = control.localToGlobal({b.x, b.y});
  return {origin.x, origin.y, b.width, b.height};
}

// The whole item table through the stage: every item is a button of its page, large enough to
// tap, clear of the other controls, and bound to its own module; every exercise has its star
// display on the same page. The message box, hidden at entry, stands above them when shown.
TEST_F(LessonScreensTest, EveryItemIsATappableButtonOfItsPageThatOpensItsModule) {
  std::map<std::string, std::vector<const LessonItem*>> pages;
  for (const LessonItem& item : app.shell->items().items())
    pages[art::lessonPageLabel(item.hostScreen, item.page)].push_back(&item);
  ASSERT_EQ(pages.size(), 138u);
  int opened = 0;
  for (const auto& [label, items] : pages) {
    app.shell->tarnsationfxto(label);
    ASSERT_EQ(app.label(), label);
    std::vector<std::pair<std::string, platform::Rect>> boxes;
    app.stage.screen().forEachDescendant([&](platform::DisplayObject& object) {
      if (!object.visibleOnDisplay()) return;
      if (object.hitEnabled() || dynamic_cast<platform::Clip*>(&object))
        if (object.name() != "backdrop") boxes.emplace_back(object.name(), onStage(object));
    });
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      const platform::Rect& box = boxes[a].second;
      EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= art::kStageWidth &&
                  box.y + box.height <= art::kStageHeight)
          << label << " " << boxes[a].first;
      for (std::size_t b = a + 1; b < boxes.size(); ++b)
        EXPECT_FALSE(overlap(box, boxes[b].second))
            << label << " " << boxes[a].first << " " << boxes[b].first;
    }
    for (const LessonItem* item : items) {
      if (item->starDisplay) {
        auto* clip = app.stage.screen().findAs<platform::Clip>(*item->starDisplay);
        ASSERT_NE(clip, nullptr) << *item->starDisplay;
        EXPECT_EQ(clip->stateCount(), 5);
      }
      platform::DisplayObject* button = app.stage.findVisible(item->controlName);
      ASSERT_NE(button, nullptr) << item->controlName;
      EXPECT_GE(button->bounds().width, 48) << item->controlName;
      EXPECT_GE(button->bounds().height, 48) << item->controlName;
      ASSERT_TRUE(tap(item->controlName));
      EXPECT_EQ(player().modulePath(), item->modulePath) << item->controlName;
      EXPECT_EQ(app.shell->state().backmenu, label);
      app.shell->gotobacksatage("loader");
      ASSERT_EQ(app.label(), label);
      ++opened;
    }
  }
  EXPECT_EQ(opened, 384);
}

TEST_F(LessonScreensTest, TheDriverPrintsAStarDisplaysState) {
  score("o_f3_i2", "2");
  ScriptBridge bridge(*app.shell);
  std::ostringstream out, err;
  platform::Driver driver(app.loop, app.stage, bridge, {}, out, err);
  std::istringstream script("goto p5_3\nprint o_f3_s2\nprint o_f3_s1\n");
  EXPECT_EQ(driver.run(script), 0);
  const std::string printed = out.str();
  EXPECT_NE(printed.find("o_f3_s2 visible state=3 "), std::string::npos) << printed;
  EXPECT_NE(printed.find("o_f3_s1 visible state=1 "), std::string::npos) << printed;
}

}  // namespace
}  // namespace grade6
