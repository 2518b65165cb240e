#include "content/lesson_download.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "../app/online_harness.hpp"
#include "app/message_box.hpp"
#include "platform/display/controls.hpp"

namespace grade6 {
namespace {

using g6test::Route;

class LessonDownloadTest : public testing::OnlineAppTest {
 protected:
  void SetUp() override {
    OnlineAppTest::SetUp();
    makePacksReady();
    app->startToMainMenu();
    app->shell->tarnsationfxto("PLANET5");
  }
  platform::ProgressBar* bar(const std::string& progressBar) {
    auto* holder = dynamic_cast<platform::Container*>(control(progressBar));
    return holder ? holder->findAs<platform::ProgressBar>("prog") : nullptr;
  }
  std::string message() {
    auto* box = control("msg_box");
    auto* text = app->stage.screen().findAs<platform::TextField>("msg_txt");
    return box && box->visible() ? text->text() : "<hidden>";
  }
};

TEST_F(LessonDownloadTest, DownloadsUnpacksAndDeletesTheArchiveAndTheLessonOpens) {
  platform::Bytes archive = folderLesson("f3", {"o_f3_a1", "o_f3_i1"});
  server->route("/quillora/grd06/olum/f3.zip",
                Route::slow(archive, archive.size() / 8 + 1, std::chrono::milliseconds(30)));
  tap("dl_613");
  EXPECT_TRUE(shown("dl_613"));  // until the probe answers
  ASSERT_TRUE(deliverUntil([&] { return shown("prog_613"); }));
  EXPECT_FALSE(shown("dl_613"));
  ASSERT_TRUE(deliverUntil([&] { return bar("prog_613")->fraction() > 0; }));
  EXPECT_LT(bar("prog_613")->fraction(), 1.0);
  // While it arrives: no archive file, and nothing of the lesson visible yet.
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3"));
  ASSERT_TRUE(deliverUntil([&] { return !shown("prog_613"); }));
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_FALSE(bar("prog_613")->bound());
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_i1.movie"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_TRUE(app->log.contains("The file is written."));
  tap("o_f3");
  EXPECT_EQ(app->label(), "p5_3");
  EXPECT_EQ(server->requestCount("/"), 2);  // the banner step's probe, then the lesson's
}

TEST_F(LessonDownloadTest, ExtraModuleIsUnpackedIntoTheSherFolderAndItsFileIsItsMarker) {
  server->route("/quillora/grd06/olum/sher/sh_olum2.movie.zip",
                Route::bytes(moduleArchive("sh_olum2")));
  tap("dl_6116");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/sher/sh_olum2.movie"));
  EXPECT_FALSE(shown("dl_6116"));
  app->shell->tarnsationfxto("PLANET5");
  EXPECT_FALSE(shown("dl_6116"));
  EXPECT_TRUE(shown("dl_6115"));
}

class UnreachableServerTest : public LessonDownloadTest {
 protected:
  UnreachableServerTest() { offline = true; }
};

TEST_F(UnreachableServerTest, ShowsItsMessageForThreeSecondsAndKeepsTheControl) {
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(message(), LessonDownloads::kUnreachable);
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  app->advance(2990);
  EXPECT_EQ(message(), LessonDownloads::kUnreachable);
  app->advance(20);
  EXPECT_EQ(message(), "<hidden>");
}

class FailedTransferTest : public LessonDownloadTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedTransferTest, BringsTheControlBackShowsTheMessageAndWritesNothing) {
  std::string kind = GetParam();
  platform::Bytes archive = folderLesson("f3", {"o_f3_a1"});
  server->route("/quillora/grd06/olum/f3.zip",
                kind == "500"   ? Route::withStatus(500, "server trouble")
                : kind == "404" ? Route::withStatus(404)
                                : Route::dropped(archive, archive.size() / 2));
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  EXPECT_EQ(message(), LessonDownloads::kFailed);
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3"));
  EXPECT_TRUE(app->log.lines().back().rfind("An error occured: ", 0) == 0);
  tap("o_f3");
  EXPECT_EQ(app->label(), "PLANET5");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailedTransferTest, ::testing::Values("500", "404", "dropped"));

class BadArchiveTest : public LessonDownloadTest,
                       public ::testing::WithParamInterface<const char*> {
 protected:
  // Every file and folder under the storage root.
  std::set<std::string> contentTree() {
    std::set<std::string> paths;
    auto root = app->storage.privatePath("orvin/grd06");
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      paths.insert(std::filesystem::relative(e.path(), root).string());
    return paths;
  }
};

// None of these makes the lesson's marker "orvin/grd06/olum/f3": the download takes the error
// path on the same visit, and the subject folder holds nothing of the archive.
TEST_P(BadArchiveTest, TakesTheErrorPathAndLeavesNothingBehind) {
  std::string kind = GetParam();
  platform::Bytes body;
  if (kind == "escaping") {
    body = archiveOf({{"../x", "up"}, {"/etc/x", "abs"}});
  } else if (kind == "outside the lesson folder") {
    body = archiveOf({{"o_f3_a1.movie", movie("o_f3_a1")}, {"f4/o_f4_a1.movie", "other"}});
  } else if (kind == "corrupt") {
    body = folderLesson("f3", {"o_f3_a1"}, /*stored=*/true);
    body[body.size() / 3] ^= 0x55;
  } else {
    body = folderLesson("f3", {"o_f3_a1", "o_f3_i1"});
    body.resize(body.size() - 30);
  }
  server->route("/quillora/grd06/olum/f3.zip", Route::bytes(body));
  auto before = contentTree();
  before.insert("olum");  // the archive's folder, made when the archive is written
  const std::size_t linesBefore = app->log.lines().size();
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  EXPECT_EQ(message(), LessonDownloads::kFailed);
  std::vector<std::string> failures;
  for (std::size_t i = linesBefore; i < app->log.lines().size(); ++i)
    if (app->log.lines()[i].rfind("unzip failed: ", 0) == 0 ||
        app->log.lines()[i].rfind("An error occured: ", 0) == 0)
      failures.push_back(app->log.lines()[i]);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(contentTree(), before);
  EXPECT_FALSE(std::filesystem::exists("/etc/x"));
  tap("o_f3");
  EXPECT_EQ(app->label(), "PLANET5");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadArchiveTest,
                         ::testing::Values("escaping", "outside the lesson folder", "corrupt",
                                           "truncated"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_F(LessonDownloadTest, TwoDownloadsOfOneLessonBothCompleteAndLeaveNoArchive) {
  server->route("/quillora/grd06/olum/f3.zip", Route::bytes(folderLesson("f3", {"o_f3_a1"})));
  tap("dl_613");
  app->shell->tarnsationfxto("PLANET5");  // the control is shown again on a new entry
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(server->requestCount("/quillora/grd06/olum/f3.zip"), 2);
  EXPECT_EQ(app->log.count("The file is written."), 2);
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_a1.movie"));
}

TEST_F(LessonDownloadTest, DownloadsOfDifferentItemsEachMoveOnlyTheirOwnControls) {
  platform::Bytes f3 = folderLesson("f3", {"o_f3_a1"});
  server->route("/quillora/grd06/olum/f3.zip", Route::bytes(f3));
  server->route("/quillora/grd06/olum/f4.zip", Route::withStatus(500));
  tap("dl_613");
  tap("dl_614");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_TRUE(shown("dl_614"));
  EXPECT_TRUE(shown("dl_615"));
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f4"));
}

TEST_F(LessonDownloadTest, LeavingTheScreenStopsNothingAndTheLessonIsReadyAtTheNextEntry) {
  server->route("/quillora/grd06/olum/f3.zip",
                Route::slow(folderLesson("f3", {"o_f3_a1"}), 200, std::chrono::milliseconds(20)));
  tap("dl_613");
  ASSERT_TRUE(deliverUntil([&] { return shown("prog_613"); }));
  app->shell->back_Clicked();
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3"));
  app->shell->tarnsationfxto("PLANET5");
  EXPECT_FALSE(shown("dl_613"));
}

TEST_F(LessonDownloadTest, CompletionAfterTheScreenWasEnteredAgainLeavesTheLessonReachable) {
  server->route("/quillora/grd06/olum/f3.zip",
                Route::slow(folderLesson("f3", {"o_f3_a1"}), 200, std::chrono::milliseconds(20)));
  tap("dl_613");
  ASSERT_TRUE(deliverUntil([&] { return shown("prog_613"); }));
  app->shell->back_Clicked();
  app->shell->tarnsationfxto("PLANET5");
  EXPECT_TRUE(shown("dl_613"));  // the entry works the state out from storage alone
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_FALSE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  tap("o_f3");
  EXPECT_EQ(app->label(), "p5_3");
  EXPECT_EQ(server->requestCount("/quillora/grd06/olum/f3.zip"), 1);
}

TEST_F(LessonDownloadTest, TwoFailuresASecondApartAreHiddenTwoSecondsAfterTheSecond) {
  app->shell->messageBox().showForAWhile("first");
  app->advance(1000);
  app->shell->messageBox().showForAWhile("second");
  EXPECT_EQ(message(), "second");
  app->advance(1990);
  EXPECT_EQ(message(), "second");
  app->advance(20);
  EXPECT_EQ(message(), "<hidden>");
  app->advance(1000);
  EXPECT_EQ(message(), "<hidden>");
}

}  // namespace
}  // namespace grade6
