// The main roads of the app, driven end to end by the headless driver's scripts against real
// servers on 127.0.0.1.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "../app/online_harness.hpp"
#include "app/headless_run.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6 {
namespace {

using g6test::Route;

class RoadTest : public testing::OnlineAppTest {
 protected:
  int runRoad(const std::string& script) {
    std::ifstream in(std::string(G6_ROADS) + "/" + script);
    EXPECT_TRUE(in) << script;
    HeadlessOptions options;
    options.storage = scratch.path() / "road-private";
    options.install = scratch.path() / "road-install";
    std::filesystem::create_directories(options.install / "db");
    std::filesystem::copy_file(G6_SHIPPED_DB, options.install / "db/vemo.idf");
    options.servers.contentHost = options.servers.portalHost = server->hostPort();
    options.caFile = certificates.caFile.string();
    return runHeadless(options, in, out, err);
  }
  // What the road printed, without the positions `print NAME` ends its lines with: a road
  // checks names, states and values, and a layout moved elsewhere must not break it.
  std::string printed() const {
    static const std::regex position(R"( x=-?[0-9.e+-]+ y=-?[0-9.e+-]+$)");
    std::istringstream lines(out.str());
    std::string shown;
    for (std::string line; std::getline(lines, line);)
      shown += std::regex_replace(line, position, "") + "\n";
    return shown;
  }
  std::ostringstream out, err;
};

TEST_F(RoadTest, FirstLesson) {
  server->route("/quillora/grd06/tashvigh.zip",
                Route::bytes(archiveOf({{"tashvigh/", ""}, {"tashvigh/t1.movie", movie("t1")}})));
  server->route("/quillora/grd06/tizer.zip", Route::bytes(archiveOf({{"tizer/", ""}})));
  server->route("/quillora/grd06/olum/f3.zip",
                Route::bytes(folderLesson("f3", {"o_f3_a1", "o_f3_i1"})));
  platform::Bytes f4 = folderLesson("f4", {"o_f4_a1"});
  server->route("/quillora/grd06/olum/f4.zip",
                Route::slow(f4, f4.size() / 10 + 1, std::chrono::milliseconds(100)));

  EXPECT_EQ(runRoad("first_lesson.g6"), 0) << err.str();
  EXPECT_EQ(printed(),
            "screen maina\n"
            "packsReady true\n"
            "index 4\n"
            "screen PLANET5\n"
            "dl_613 visible\n"
            "dl_613 hidden\n"
            "prog_613 hidden\n"
            "dl_614 hidden\n"
            "prog_614 visible\n"
            "prog_614 hidden\n"
            "screen p5_3\n"
            "screen PLANET5\n");
}

// A module that finishes when the pupil taps its button, scored with the bands of 30, 60 and
// 90 s; the encouragement pack holds the nineteen movies.
TEST_F(RoadTest, FirstExercise) {
  const std::string exercise =
      R"({"movie": 1, "width": 800, "height": 600, "frames": 60, "script": )"
      R"("movie.button('done', 300, 260, 200, 80, 'Done')\n)"
      R"(function on_tap(name) app.evaluate(0, 30, 30, 60, 60, 90, 90, 0) end"})";
  std::vector<std::pair<std::string, std::string>> encouragements{{"tashvigh/", ""}};
  for (int n = 1; n <= 19; ++n)
    encouragements.push_back({"tashvigh/t" + std::to_string(n) + ".movie", movie("t")});
  server->route("/quillora/grd06/tashvigh.zip", Route::bytes(archiveOf(encouragements)));
  server->route("/quillora/grd06/tizer.zip", Route::bytes(archiveOf({{"tizer/", ""}})));
  server->route("/quillora/grd06/olum/f3.zip",
                Route::bytes(archiveOf({{"f3/", ""},
                                        {"f3/o_f3_a1.movie", movie("o_f3_a1")},
                                        {"f3/o_f3_i1.movie", movie("o_f3_i1")},
                                        {"f3/o_f3_i2.movie", exercise},
                                        {"f3/o_f3_az1.movie", movie("o_f3_az1")}})));

  EXPECT_EQ(runRoad("first_exercise.g6"), 0) << err.str();
  EXPECT_EQ(printed(),
            "o_f3_s2 visible state=1\n"
            "screen loader\n"
            "timedone 45\n"
            "myresult \"3\"\n"
            "o_f3_i2v \"3\"\n"
            "loadert visible\n"
            "screen loader\n"
            "screen p5_3\n"
            "o_f3_s2 visible state=4\n"
            "o_f3_s2 visible state=5\n");
}

// The packs, and the sample content's first exercise of mathematics in its lesson.
class SampleExerciseRoadTest : public RoadTest {
 protected:
  void SetUp() override {
    RoadTest::SetUp();
    std::vector<std::pair<std::string, std::string>> encouragements{{"tashvigh/", ""}};
    for (int n = 1; n <= 19; ++n)
      encouragements.push_back({"tashvigh/t" + std::to_string(n) + ".movie", movie("t")});
    server->route("/quillora/grd06/tashvigh.zip", Route::bytes(archiveOf(encouragements)));
    server->route("/quillora/grd06/tizer.zip", Route::bytes(archiveOf({{"tizer/", ""}})));
    const std::string exercise =
        tools::movieDocument({"r_f1_i1", tools::ModuleKind::Exercise, "Riazi", 1});
    ASSERT_FALSE(exercise.empty());
    server->route("/quillora/grd06/Riazi/f1.zip",
                  Route::bytes(archiveOf({{"f1/", ""}, {"f1/r_f1_i1.movie", exercise}})));
  }
};

// A sample exercise of mathematics from the content maker, finished by typing, choosing and
// dragging: each answer sounds, the wrong number shows a hint, and the one question missed at the
// first try costs the best star however quick the pupil was.
TEST_F(SampleExerciseRoadTest, FinishedByTypingChoosingAndDragging) {
  EXPECT_EQ(runRoad("sample_exercise.g6"), 0) << err.str();
  EXPECT_EQ(
      printed(),
      "screen p6_1\n"
      "screen loader\n"
      "question visible text=\"حاصل را بنویس: \u202a۴ - ۱۸ = ?\u202c\"\n"
      "entry_1 visible text=\"۱۴\"\n"
      "hint visible text=\"دوباره امتحان کن. از صفر هم رد می‌شوی: "
      "جواب منفی است.\"\n"
      "next absent\n"
      "answer_1 visible text=\"-۱۴\"\n"
      "hint absent\n"
      "done visible text=\"به ۲ از ۳ پرسش در بار اول درست جواب دادی.\"\n"
      "result visible text=\"در ۰:۰۰ تمام کردی و ۳ ستاره گرفتی.\"\n"
      "praise visible text=\"پرسش‌هایی را که اشتباه کردی "
      "یک بار دیگر تمرین کن.\"\n"
      "myresult \"3\"\n"
      "sound wrong\n"
      "sound right\n"
      "sound right\n"
      "sound right\n"
      "sound right\n"
      "sound right\n");
}

// Paused for 100 s, the exercise's clock runs on with the time that is scored, and the closing
// text tells the pupil that time and the stars it gives: all right at the first try, but one
// star short of the best for the time taken.
TEST_F(SampleExerciseRoadTest, PausedTheClockRunsOnAndTheClosingTextTellsTheScoredTime) {
  EXPECT_EQ(runRoad("sample_exercise_paused.g6"), 0) << err.str();
  EXPECT_EQ(printed(),
            "screen loader\n"
            "loader.clock visible text=\"زمان: ۰:۰۰\"\n"
            "loader.clock visible text=\"زمان: ۱:۴۰\"\n"
            "timedone 100\n"
            "loader.clock visible text=\"زمان: ۱:۴۰\"\n"
            "timedone 100\n"
            "done visible text=\"به ۳ از ۳ پرسش در بار اول درست جواب دادی.\"\n"
            "result visible text=\"در ۱:۴۰ تمام کردی و ۳ ستاره گرفتی.\"\n"
            "praise visible text=\"همه را در بار اول درست جواب دادی. برای ۴ ستاره، دفعه‌ی بعد زیر "
            "۱:۰۵ تمام کن.\"\n"
            "myresult \"3\"\n");
}

// Archives written by bsdtar: stored entries followed by data descriptors, a layout our own
// writer never produces.
class OtherWritersRoadTest : public RoadTest {
 protected:
  // Writes `files` (path, content) into a fresh folder and packs `top` with bsdtar.
  platform::Bytes bsdtar(const std::string& top,
                         const std::vector<std::pair<std::string, std::string>>& files,
                         const std::string& compression) {
    auto tree = scratch.path() / ("tree-" + top);
    for (const auto& [path, content] : files) {
      std::filesystem::create_directories((tree / path).parent_path());
      std::ofstream(tree / path) << content;
    }
    auto archive = scratch.path() / (top + ".zip");
    std::string command = "bsdtar --format zip --options zip:compression=" + compression +
                          " -cf '" + archive.string() + "' -C '" + tree.string() + "' " + top;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return *platform::readWholeFile(archive);
  }
};

TEST_F(OtherWritersRoadTest, PacksAndALessonPackedByBsdtarInstallAndOpen) {
  server->route("/quillora/grd06/tashvigh.zip",
                Route::bytes(bsdtar("tashvigh", {{"tashvigh/t1.movie", movie("t1")}}, "store")));
  server->route("/quillora/grd06/tizer.zip",
                Route::bytes(bsdtar("tizer", {{"tizer/a.txt", "teaser"}}, "deflate")));
  server->route(
      "/quillora/grd06/olum/f3.zip",
      Route::bytes(bsdtar(
          "f3", {{"f3/o_f3_a1.movie", movie("o_f3_a1")}, {"f3/o_f3_i1.movie", movie("o_f3_i1")}},
          "store")));

  EXPECT_EQ(runRoad("other_writers.g6"), 0) << err.str();
  EXPECT_EQ(printed(),
            "screen maina\n"
            "packsReady true\n"
            "dl_613 hidden\n"
            "prog_613 hidden\n"
            "screen p5_3\n");
  EXPECT_TRUE(
      std::filesystem::exists(scratch.path() / "road-private/orvin/grd06/olum/f3/o_f3_i1.movie"));
}

}  // namespace
}  // namespace grade6
