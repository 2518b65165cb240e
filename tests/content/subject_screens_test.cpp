/*
 * Drives the subject screens through a whole running app and checks how stored files, stored
 * scores and switch calls decide which lesson controls are seen. A test first prepares storage or
 * the database if it needs to, then enters a screen by its label, and only then looks at controls
 * or taps them. That order matters because entry works out the controls from what is stored. The
 * switch calls then change the controls of the screen being shown, without entering it again.
 */
#include "content/subject_screens.hpp"

#include <gtest/gtest.h>

#include "../app/app_harness.hpp"

namespace grade6 {
namespace {

class SubjectScreensTest : public ::testing::Test {
 protected:
  void SetUp() override { app.startToMainMenu(); }

  // Searches the current screen only, so the answer for a name changes with the screen entered
  // last; null means that the screen has no such control.
  platform::DisplayObject* control(const std::string& name) {
    return app.stage.screen().find(name);
  }
  // False both for a control that is absent and for one that is hidden, so tests that must tell
  // these apart use control() itself.
  bool shown(const std::string& name) {
    auto* c = control(name);
    return c && c->visibleOnDisplay();
  }
  // Needs a visible control and presses at the centre of its bounds, converted to stage
  // coordinates. A failed assertion here ends only this helper, and the calling test runs on.
  void tap(const std::string& name) {
    auto* c = app.stage.findVisible(name);
    ASSERT_NE(c, nullptr) << name;
    auto centre = c->localToGlobal(c->bounds().centre());
    app.stage.pointerDown(centre);
    app.stage.pointerUp(centre);
  }
  SubjectScreens& screens() { return app.shell->subjectScreens(); }

  testing::AppHarness app;
};

TEST_F(SubjectScreensTest, EmptyStorageShowsEveryDownloadControlAndNoLessonOpens) {
  for (const SubjectRecord& subject : app.shell->catalogue().subjects()) {
    app.shell->tarnsationfxto(subject.screenLabel);
    for (const LessonRecord& item : subject.lessons) {
      EXPECT_TRUE(shown(item.downloadControl)) << item.downloadControl;
      EXPECT_FALSE(shown(item.progressBar)) << item.progressBar;
    }
  }
  // The loop above has entered PLANET5 among the other subjects; clearing the log makes the 17
  // below count just the entry and tap that follow.
  app.log.clear();
  app.shell->tarnsationfxto("PLANET5");
  EXPECT_TRUE(shown("dl_6115") && shown("dl_6116") && shown("dl_6117"));
  tap("o_f3");
  EXPECT_EQ(app.label(), "PLANET5");
  EXPECT_EQ(app.log.count("fi: NO"), 17);
}

TEST_F(SubjectScreensTest, FarsiAndDikteHaveNoControlsForLessonsSevenAndThirteen) {
  for (const char* label : {"PLANET2", "PLANET4"}) {
    app.shell->tarnsationfxto(label);
    for (const char* gone : {"dl_637", "dl_6313", "dl_657", "dl_6513", "ns_f7", "d_f13"})
      EXPECT_EQ(control(gone), nullptr) << gone;
  }
  // PLANET4 is still the current screen. Finding the neighbour 658 shows that the nulls above mean
  // left-out lessons, not an empty screen.
  EXPECT_NE(control("dl_658"), nullptr);
}

TEST_F(SubjectScreensTest, ReadyLessonHidesItsDownloadControlAndItsButtonOpensTheLessonScreen) {
  ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/olum/f3"));
  // Here a single file makes lesson 671 ready, while 613 on PLANET5 becomes ready through its
  // folder.
  ASSERT_TRUE(app.storage.writeFile("orvin/grd06/sher/sh_f1_a1.movie", {'{', '}'}));
  app.shell->tarnsationfxto("PLANET3");
  EXPECT_FALSE(shown("dl_671"));
  EXPECT_TRUE(shown("dl_672"));
  app.shell->tarnsationfxto("PLANET5");
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_TRUE(app.log.contains("fi: YES f3"));
  tap("o_f3");
  EXPECT_EQ(app.label(), "p5_3");
}

TEST_F(SubjectScreensTest, LessonButtonDoesNothingWhileItsProgressBarIsShown) {
  ASSERT_TRUE(app.storage.makeFolder("orvin/grd06/olum/f3"));
  app.shell->tarnsationfxto("PLANET5");
  screens().progSwitchAll(613, true);
  // tap() insists on a visible button, so the label stays because the tap is ignored, not because
  // the button is gone.
  tap("o_f3");
  EXPECT_EQ(app.label(), "PLANET5");
}

TEST_F(SubjectScreensTest, SwitchesOfOtherFamiliesIgnoreTheIdAndAllNineChangeOnlyThatItem) {
  app.shell->tarnsationfxto("PLANET5");
  // Neither family key matches the subject on screen, so 613 keeps its download control and gets
  // no bar.
  screens().dlSwitch("mo", 613, false);
  screens().progSwitch("he", 613, true, nullptr);
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));

  auto stream = std::make_shared<platform::TransferProgress>(platform::TransferProgress{50, 200});
  screens().dlSwitchAll(613, false);
  screens().progSwitchAll(613, true, stream);
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_TRUE(shown("prog_613"));
  EXPECT_TRUE(shown("dl_612") && shown("dl_614"));
  auto* bar = dynamic_cast<platform::Container*>(control("prog_613"))
                  ->findAs<platform::ProgressBar>("prog");
  // 50 of 200 gives 0.25, read through the progress object handed to the switch; hiding the bar
  // below must also unbind it.
  EXPECT_DOUBLE_EQ(bar->fraction(), 0.25);
  screens().progSwitchAll(613, false);
  EXPECT_FALSE(bar->bound());
}

TEST_F(SubjectScreensTest, ControlChangesAreDroppedWhileTheSubjectScreenIsNotShown) {
  app.shell->tarnsationfxto("PLANET7");
  // The change is neither applied nor kept for later: PLANET5 is entered afterwards and still
  // offers the download, as nothing is stored for 613.
  screens().dlSwitchAll(613, false);
  app.shell->tarnsationfxto("PLANET5");
  EXPECT_TRUE(shown("dl_613"));
}

TEST_F(SubjectScreensTest, EntrySetsTheSubjectIdListWithoutTheExtraModules) {
  app.shell->tarnsationfxto("PLANET2");
  const auto* fa = screens().idList("fa_id");
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(fa->size(), 15u);
  // Index 6 would hold 637 in an unbroken run; that lesson is left out, so 638 moves up.
  EXPECT_EQ(fa->at(6), 638);
  app.shell->tarnsationfxto("PLANET5");
  EXPECT_EQ(screens().idList("o_id")->back(), 6114);
}

}  // namespace
}  // namespace grade6

namespace grade6 {
namespace {

// A ready lesson's tile says what it holds, from the scores stored: its stars per exercise out
// of four, or, without exercises, that it is ready; a missing one shows only its download
// control.
TEST_F(SubjectScreensTest, ReadyTilesShowTheirMarkAndStarsFromStoredScores) {
  for (const char* folder : {"orvin/grd06/olum/f3", "orvin/grd06/olum/f4", "orvin/grd06/olum/sher"})
    ASSERT_TRUE(app.storage.makeFolder(folder));
  ASSERT_TRUE(app.storage.writeFile("orvin/grd06/olum/sher/sh_olum1.movie", {'{', '}'}));
  Database& database = app.shell->database();
  database.WriteScore("o_f3_i1", "3");   // 3 stars
  database.WriteScore("o_f3_i2", "1");   // 1 star: 4 of 8, two of four per exercise
  database.WriteScore("o_f3_az1", "4");  // a quiz earns no stars
  database.readScore();
  app.shell->tarnsationfxto("PLANET5");
  // Keeps three cases apart: no such text field, a field that is hidden, and the text of a visible
  // one.
  auto mark = [&](const std::string& id) {
    auto* m = app.stage.screen().findAs<platform::TextField>("ready_" + id);
    if (!m) return std::string("<none>");
    return m->visible() ? m->text() : std::string("hidden");
  };
  EXPECT_EQ(mark("613"), "★ ۲ از ۴");
  EXPECT_EQ(mark("614"), "★ ۰ از ۴");  // ready, nothing done yet
  EXPECT_EQ(mark("6115"), "✓ آماده");  // an extra module has no exercise
  EXPECT_EQ(mark("615"), "hidden");
  EXPECT_TRUE(control("dl_615")->visible());
  EXPECT_FALSE(control("dl_613")->visible());
  // Downloading: the bar shows and the mark goes; back to missing on a failure.
  screens().progSwitchAll(615, true);
  screens().dlSwitchAll(615, false);
  EXPECT_EQ(mark("615"), "hidden");
  // Nothing was stored for 615 in this test, so the mark that appears next follows from the two
  // switches alone.
  screens().progSwitchAll(615, false);
  EXPECT_EQ(mark("615"), "★ ۰ از ۴");  // both controls hidden: the download went through
}

}  // namespace
}  // namespace grade6
