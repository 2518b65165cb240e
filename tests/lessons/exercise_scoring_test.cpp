#include "lessons/exercise_scoring.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "lessons/lesson_screens.hpp"
#include "player_fixture.hpp"
#include "store/sql_connection.hpp"
#include "tests/store/full_filesystem.hpp"

namespace grade6 {
namespace {

using testing::PlayerTest;

const std::array<double, 8> kBands{0, 30, 30, 60, 60, 90, 90, 0};

TEST(ScoreForTimeTest, BandsAndGaps) {
  struct Case {
    double t;
    std::array<double, 8> bands;
    const char* score;
  };
  const std::array<double, 8> gaps{0, 20, 30, 50, 60, 80, 90, 0};
  const Case cases[] = {
      {0, kBands, "4"},
      {29, kBands, "4"},
      {30, kBands, "3"},
      {59, kBands, "3"},
      {60, kBands, "2"},
      {89, kBands, "2"},
      {90, kBands, "1"},
      {400, kBands, "1"},
      // A time between bands gets the score of the band after the gap.
      {25, gaps, "3"},
      {55, gaps, "2"},
      {85, gaps, "1"},
      {0, {0, 0, 0, 0, 0, 0, 5, 0}, "1"},  // t = 0 scores "4" only when p2 > 0
  };
  for (const Case& c : cases) EXPECT_EQ(scoreForTime(c.t, c.bands), c.score) << c.t;
}

class ScoringTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    writeModule(kModule, movie(3000));
    writeEncouragements();
  }
  // How many attempts the working database holds, read over a connection of the test's own.
  std::string testsRows() { return stored("COUNT(*)"); }
  // The attempts as "TestID=Score", comma-separated, in the order they were stored.
  std::string storedAttempts() { return stored("group_concat(TestID || '=' || Score)"); }
  std::string stored(const std::string& what) {
    SqlConnection connection;
    EXPECT_TRUE(connection.open(app.storage.privatePath("db/vemo.idf")).ok());
    auto result = connection.run("SELECT " + what + " AS n FROM TESTS");
    return result.ok() ? result->value(0, "n").value_or("") : result.error();
  }
  int stars(const std::string& name) {
    auto* clip = app.stage.screen().findAs<platform::Clip>(name);
    return clip ? clip->state() : 0;
  }
  // The text of the message box when it is shown, else empty.
  std::string message() {
    auto* box = app.stage.screen().find("msg_box");
    auto* text = app.stage.screen().findAs<platform::TextField>("msg_txt");
    return box && text && box->visibleOnDisplay() ? text->text() : "";
  }
};

TEST_F(ScoringTest, TheTimeBecomesAStoredScoreAndThePlayerReturnsFiveSecondsLater) {
  open();
  app.advance(45'000);
  app.shell->handlers().call("evaluate", {nullptr, {"0", "30", "30", "60", "60", "90", "90", "0"}});
  EXPECT_FALSE(app.shell->state().myTimer->running());
  EXPECT_EQ(app.shell->state().myresult, "3");
  EXPECT_TRUE(app.log.contains("timedone= 45"));
  EXPECT_TRUE(app.log.contains("myresult= 3"));
  EXPECT_TRUE(app.log.contains("orvin/grd06/tashvigh/t1.movie"));
  EXPECT_EQ(app.shell->database().score("o_f3_i2v"), "3");  // stored and read back at once
  EXPECT_EQ(aboveScreen().back(), "loadert");
  app.advance(4990);
  EXPECT_EQ(app.label(), "loader");
  app.advance(20);
  EXPECT_EQ(app.label(), "p5_3");
  EXPECT_TRUE(aboveScreen().empty());
}

TEST_F(ScoringTest, TheEncouragementIsOneOfTheNineteen) {
  struct Draw {
    double r;
    int n;
  };
  for (Draw d : {Draw{0.0, 1}, Draw{0.999999, 19}, Draw{0.5, 10}, Draw{1.0, 19}}) {
    app.shell->scoring().setRandom([r = d.r] { return r; });
    open();
    const auto before = app.log.lines().size();
    app.shell->scoring().evaluate(kBands);
    std::string chosen;
    for (auto i = before; i < app.log.lines().size(); ++i)
      if (app.log.lines()[i].rfind("orvin/grd06/tashvigh/t", 0) == 0) chosen = app.log.lines()[i];
    EXPECT_EQ(chosen, "orvin/grd06/tashvigh/t" + std::to_string(d.n) + ".movie") << d.r;
    app.shell->back_Clicked();
  }
}

// Leaving early cancels the pending return: it never pulls the pupil off a later screen or
// tears down a module opened since.
TEST_F(ScoringTest, LeavingBeforeTheReturnCancelsIt) {
  open();
  app.shell->scoring().evaluate(kBands);
  app.advance(1000);
  app.shell->back_Clicked();
  EXPECT_EQ(app.label(), "p5_3");
  open();  // a second module, opened before the first return would have come
  app.advance(10'000);
  ASSERT_EQ(app.label(), "loader");
  ASSERT_NE(layer(), nullptr);
  EXPECT_TRUE(layer()->ready());
  EXPECT_FALSE(app.shell->scoring().returnPending());
}

TEST_F(ScoringTest, AMissingEncouragementStillStoresTheScoreAndReturns) {
  ASSERT_TRUE(app.storage.removeFile("orvin/grd06/tashvigh/t1.movie"));
  open();
  const auto before = app.log.lines().size();
  app.shell->scoring().evaluate(kBands);
  int lines = 0;
  for (auto i = before; i < app.log.lines().size(); ++i)
    lines += app.log.lines()[i].rfind("encouragement not read", 0) == 0;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(app.shell->database().score("o_f3_i2v"), "4");
  app.advance(5000);
  EXPECT_EQ(app.label(), "p5_3");
}

// An encouragement plays over a scoring already made. Its script's app.evaluate, at its top level
// and on every frame, is refused with one line, instead of scoring again and loading another
// encouragement whose top level runs again before the next frame, for ever; app.home works.
TEST_F(ScoringTest, AnEncouragementCallingEvaluateScoresNothingAndTheReturnComes) {
  const std::string evaluate = "app.evaluate(0,100,0,0,0,0,0,0)";
  for (int n = 1; n <= ExerciseScoring::kEncouragements; ++n)
    writeModule("orvin/grd06/tashvigh/t" + std::to_string(n),
                movie(30, evaluate + " function on_frame(n) " + evaluate + " end"));
  open();
  app.shell->scoring().evaluate(kBands);
  const std::string rows = testsRows();
  const auto started = std::chrono::steady_clock::now();
  app.advance(100);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(testsRows(), rows);
  EXPECT_EQ(app.log.count("encouragement app.evaluate ignored: orvin/grd06/tashvigh/t1.movie"), 1);
  EXPECT_EQ(app.log.count("orvin/grd06/tashvigh/t1.movie"), 1);
  app.advance(5000);
  EXPECT_EQ(app.label(), "p5_3");

  // The next encouragement shown says so again.
  writeModule("orvin/grd06/tashvigh/t1",
              movie(30, evaluate + " function on_frame(n) app.home() end"));
  open();
  app.shell->scoring().evaluate(kBands);
  app.advance(100);
  EXPECT_EQ(app.log.count("encouragement app.evaluate ignored: orvin/grd06/tashvigh/t1.movie"), 2);
  EXPECT_EQ(app.label(), "maina");
  EXPECT_TRUE(aboveScreen().empty());
}

TEST_F(ScoringTest, AnUnscoredModuleStoresUnderTheEmptyTestId) {
  open(kModule, "", true);
  app.shell->scoring().evaluate(kBands);
  EXPECT_EQ(app.shell->database().score("v"), "4");
}

// Another connection holds the file locked while the pupil finishes: the score cannot be
// written, yet its stars show on the lesson screen, and the next scoring stores it first.
TEST_F(ScoringTest, AScoreNotWrittenShowsItsStarsAndTheNextScoringStoresItFirst) {
  open();
  SqlConnection holder;
  ASSERT_TRUE(holder.open(app.storage.privatePath("db/vemo.idf")).ok());
  ASSERT_TRUE(holder.run("BEGIN EXCLUSIVE").ok());
  app.shell->scoring().evaluate(kBands);
  app.advance(5000);
  ASSERT_EQ(app.label(), "p5_3");
  EXPECT_EQ(stars("o_f3_s2"), 5);
  EXPECT_EQ(message(), "");  // a lock is no full storage: nothing for the pupil to do
  ASSERT_TRUE(holder.run("COMMIT").ok());
  ASSERT_EQ(testsRows(), "0");

  // Opened from the page as it is shown, without entering it again.
  writeModule("orvin/grd06/olum/f3/o_f3_i1", movie(3000));
  app.shell->player().openModule("orvin/grd06/olum/f3/o_f3_i1", "o_f3_i1", false);
  app.advance(40'000);
  app.shell->scoring().evaluate(kBands);
  EXPECT_EQ(storedAttempts(), "o_f3_i2=4,o_f3_i1=3");
  app.advance(5000);
  EXPECT_EQ(stars("o_f3_s1"), 4);
  EXPECT_EQ(stars("o_f3_s2"), 5);
}

// The storage on a small file system of its own, filled up before the pupil finishes.
class FullStorageScoringTest : public ScoringTest {
 protected:
  void SetUp() override {
    std::string whyNot;
    full_ = g6test::FullFilesystem::mount(app.dir.path() / "private", 1200, whyNot);
    if (!full_) GTEST_SKIP() << whyNot;
    ScoringTest::SetUp();
  }
  std::unique_ptr<g6test::FullFilesystem> full_;
};

TEST_F(FullStorageScoringTest, TheLessonScreenShowsTheStarsSaysTheStorageIsFullAndStoresItLater) {
  open();
  full_->fill();
  app.shell->scoring().evaluate(kBands);
  EXPECT_TRUE(app.log.contains("An error occured while executing the statement."));
  EXPECT_EQ(app.shell->database().score("o_f3_i2v"), "4");
  app.advance(5000);
  ASSERT_EQ(app.label(), "p5_3");
  EXPECT_EQ(stars("o_f3_s2"), 5);
  EXPECT_EQ(message(), LessonScreens::kScoreNotStored);
  app.advance(3000);
  EXPECT_EQ(message(), "");

  // Still full at the next entry: said again. With room, the next entry stores it, quietly.
  app.shell->tarnsationfxto("p5_3");
  EXPECT_EQ(message(), LessonScreens::kScoreNotStored);
  EXPECT_EQ(testsRows(), "0");
  app.advance(3000);
  full_->makeRoom();
  app.shell->tarnsationfxto("p5_3");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(storedAttempts(), "o_f3_i2=4");
  EXPECT_EQ(stars("o_f3_s2"), 5);
}

}  // namespace
}  // namespace grade6
