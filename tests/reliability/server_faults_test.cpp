// Faults of the content server, through the app: each ends in its message with nothing
// half-written under the storage root, and the app goes on answering afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "../app/online_harness.hpp"
#include "app/start_banner.hpp"
#include "content/lesson_download.hpp"
#include "content/shared_packs.hpp"
#include "platform/display/controls.hpp"
#include "tests/support/row_names.hpp"

namespace grade6 {
namespace {

using g6test::Route;
using g6test::TestServer;
using namespace std::chrono_literals;

constexpr const char* kLessonPath = "/quillora/grd06/olum/f3.zip";
constexpr const char* kBannerPath = "/panel/storage/pictures/banners/default.jpg";

class ReliabilityTest : public testing::OnlineAppTest {
 protected:
  // The app again, with its content server elsewhere (the portal stays on `server`).
  void contentFrom(const TestServer& content) {
    ServerSettings servers;
    servers.portalHost = server->hostPort();
    servers.contentHost = content.hostPort();
    app = std::make_unique<testing::AppHarness>(testing::AppHarness::Mode::Granted, servers,
                                                certificates.caFile.string());
  }
  void openOlum() {
    makePacksReady();
    app->startToMainMenu();
    app->shell->tarnsationfxto("PLANET5");
  }
  std::string message() {
    auto* box = control("msg_box");
    auto* text = app->stage.screen().findAs<platform::TextField>("msg_txt");
    return box && box->visible() ? text->text() : "<hidden>";
  }
  // Every file and folder under the storage root.
  std::set<std::string> contentTree() {
    std::set<std::string> paths;
    auto root = app->storage.privatePath("orvin/grd06");
    if (!std::filesystem::exists(root)) return paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      paths.insert(std::filesystem::relative(e.path(), root).string());
    return paths;
  }
  // Archives, their temporary files and unpacking folders: what a download leaves when it
  // stops half-way.
  static bool halfWritten(const std::string& path) {
    return path.ends_with(".zip") || path.find(".zip.") != std::string::npos;
  }
  // A good download of lesson 3 after whatever went before: the app still answers.
  void goodDownloadSucceeds() {
    server->route(kLessonPath, Route::bytes(folderLesson("f3", {"o_f3_a1"})));
    tap("dl_613");
    ASSERT_TRUE(deliverUntilQuiet());
    EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_a1.movie"));
    EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
    tap("o_f3");
    EXPECT_EQ(app->label(), "p5_3");
  }
};

// The transfer fails after the probe found the server: the control comes back.
class TransferFaultTest : public ReliabilityTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(TransferFaultTest, BringsTheControlBackLeavesNothingAndALaterDownloadWorks) {
  const std::string kind = GetParam();
  platform::Bytes archive = folderLesson("f3", {"o_f3_a1", "o_f3_i1"});
  Route route = Route::bytes(archive);
  if (kind == "reset_mid_body") route = Route::dropped(archive, archive.size() / 2);
  if (kind == "not_found") route = Route::withStatus(404);
  if (kind == "server_error") route = Route::withStatus(500, "server trouble");
  if (kind == "server_error_endless_body") route = Route::endlessBody(500);
  if (kind == "shorter_than_announced") route.announcedLength = archive.size() + 1000;
  server->route(kLessonPath, route);
  openOlum();
  auto before = contentTree();
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(message(), LessonDownloads::kFailed);
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  auto after = contentTree();
  after.erase("olum");  // the archive's folder may be made before the transfer ends
  before.erase("olum");
  EXPECT_EQ(after, before);
  goodDownloadSucceeds();
}

INSTANTIATE_TEST_SUITE_P(Reliability, TransferFaultTest,
                         ::testing::Values("reset_mid_body", "not_found", "server_error",
                                           "server_error_endless_body", "shorter_than_announced"),
                         g6test::byText);

// The probe itself fails: the server is taken as unreachable and the control stays.
class UntrustedServerTest : public ReliabilityTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(UntrustedServerTest, TakesTheUnreachablePathAndFetchesNothing) {
  const std::string kind = GetParam();
  g6test::TempDir otherDir;
  auto otherCertificates = kind == "unknown_ca"
                               ? g6test::TestCertificates::create(otherDir.path())
                               : certificates.issue(otherDir.path(), "DNS:other.example");
  auto untrusted = TestServer::https(otherCertificates);
  untrusted->route(kLessonPath, Route::bytes(folderLesson("f3", {"o_f3_a1"})));
  contentFrom(*untrusted);
  openOlum();
  auto before = contentTree();
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(message(), LessonDownloads::kUnreachable);
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  EXPECT_EQ(untrusted->requestCount(kLessonPath), 0);
  EXPECT_EQ(untrusted->requestCount("/"), 0);  // no request passes the handshake
  EXPECT_EQ(contentTree(), before);
  tap("o_f3");
  EXPECT_EQ(app->label(), "PLANET5");
  app->shell->back_Clicked();
  EXPECT_EQ(app->label(), "maina");
}

INSTANTIATE_TEST_SUITE_P(Reliability, UntrustedServerTest,
                         ::testing::Values("unknown_ca", "other_host_name"), g6test::byText);

// Real time: the probe's own limit of ten seconds is what ends it.
TEST_F(ReliabilityTest, ServerThatNeverAnswersTheProbeEndsUnreachableAfterTheProbeLimit) {
  openOlum();
  server->route("/", Route::late(10min));
  auto before = contentTree();
  auto start = std::chrono::steady_clock::now();
  tap("dl_613");
  ASSERT_TRUE(g6test::deliverUntilQuiet(app->loop, 40s));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, platform::Network::kProbeTimeLimit - 500ms);
  EXPECT_EQ(message(), LessonDownloads::kUnreachable);
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_EQ(server->requestCount(kLessonPath), 0);
  EXPECT_EQ(contentTree(), before);
  server->route("/", Route::bytes({}));
  goodDownloadSucceeds();
}

// The portal answers the banner with an error whose body never ends: the banner step ends on
// the status, the start goes on to the main menu and nothing is stored.
TEST_F(ReliabilityTest, BannerAnsweredWithAnEndlessErrorBodyLetsTheStartGoOn) {
  makePacksReady();
  server->route(kBannerPath, Route::endlessBody(500));
  app->shell->launch();
  ASSERT_TRUE(deliverUntil([&] { return app->shell->timeline().playing(); }));
  EXPECT_EQ(app->shell->banner().playsSet(), 1);
  EXPECT_EQ(server->requestCount(kBannerPath), 1);
  EXPECT_FALSE(app->storage.exists("banner/default.jpg"));
  app->advance(4000);
  EXPECT_EQ(app->label(), "maina");
  EXPECT_TRUE(deliverUntilQuiet());
}

TEST_F(ReliabilityTest, RedirectToAnotherHostIsFollowedAndTheLessonInstalls) {
  auto elsewhere = TestServer::https(certificates);
  elsewhere->route("/files/f3.zip", Route::bytes(folderLesson("f3", {"o_f3_a1"})));
  server->route(kLessonPath, Route::redirect(elsewhere->url("/files/f3.zip")));
  openOlum();
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(elsewhere->requestCount("/files/f3.zip"), 1);
  EXPECT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_a1.movie"));
  EXPECT_FALSE(app->storage.exists("orvin/grd06/olum/f3.zip"));
  EXPECT_FALSE(shown("dl_613"));
  tap("o_f3");
  EXPECT_EQ(app->label(), "p5_3");
}

TEST_F(ReliabilityTest, FiftyDownloadsAtOnceAllCompleteAndLeaveOnlyTheirLessons) {
  constexpr std::size_t kDownloads = 50;
  openOlum();
  auto items = app->shell->catalogue().items();
  ASSERT_GE(items.size(), kDownloads);
  auto before = contentTree();
  std::set<std::string> markers;  // relative to the storage root
  for (std::size_t i = 0; i < kDownloads; ++i) {
    const LessonRecord& item = *items[i];
    std::string inArchive = item.marker.substr(item.unpackFolder.size());
    platform::Bytes archive = item.kind == LessonKind::Folder
                                  ? folderLesson(inArchive, {"m1", "m2"})
                                  : archiveOf({{inArchive, movie("m")}});
    server->route(item.serverPath, Route::bytes(archive));
    markers.insert(item.marker.substr(std::string("orvin/grd06/").size()));
  }
  for (std::size_t i = 0; i < kDownloads; ++i)
    ASSERT_TRUE(app->shell->handlers().call(items[i]->downloadHandler)) << i;
  ASSERT_TRUE(g6test::deliverUntilQuiet(app->loop, 60s));
  EXPECT_EQ(app->log.count("The file is written."), static_cast<int>(kDownloads));
  for (std::size_t i = 0; i < kDownloads; ++i) {
    EXPECT_TRUE(app->storage.exists(items[i]->marker)) << items[i]->marker;
    EXPECT_EQ(server->requestCount(items[i]->serverPath), 1) << items[i]->serverPath;
  }
  EXPECT_EQ(message(), "<hidden>");
  for (const auto& line : app->log.lines())
    EXPECT_EQ(line.rfind("An error occured: ", 0), std::string::npos) << line;
  // Only the markers, what lies inside them and the folders that hold them are new.
  for (const auto& path : contentTree()) {
    EXPECT_FALSE(halfWritten(path)) << path;
    if (before.contains(path)) continue;
    bool known = false;
    for (const auto& marker : markers)
      known = known || path == marker || path.starts_with(marker + "/") ||
              marker.starts_with(path + "/");
    EXPECT_TRUE(known) << path;
  }
  tap("o_f3");
  EXPECT_EQ(app->label(), "p5_3");
}

// A pack transfer that fails shows the overlay's failure text and keeps no archive.
class PackFaultTest : public ReliabilityTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PackFaultTest, ShowsTheFailureKeepsNoArchiveAndANetworkChangeFetchesAgain) {
  const std::string kind = GetParam();
  platform::Bytes pack = archiveOf({{"tashvigh/", ""}, {"tashvigh/t1.movie", movie("t1")}});
  Route route = Route::withStatus(500, "server trouble");
  if (kind == "reset_mid_body") route = Route::dropped(pack, pack.size() / 2);
  if (kind == "server_error_endless_body") route = Route::endlessBody(500);
  server->route("/quillora/grd06/tashvigh.zip", route);
  app->startToMainMenu();
  ASSERT_TRUE(deliverUntilQuiet());
  auto* text = app->stage.screen().findAs<platform::TextField>("content_txt");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(shown("content"));
  EXPECT_EQ(text->text(), SharedPacks::kFailed);
  for (const auto& path : contentTree()) EXPECT_FALSE(halfWritten(path)) << path;
  EXPECT_FALSE(app->storage.exists("orvin/grd06/tashvigh"));
  EXPECT_FALSE(app->shell->catalogue().packsReady());

  server->route("/quillora/grd06/tashvigh.zip", Route::bytes(pack));
  server->route("/quillora/grd06/tizer.zip",
                Route::bytes(archiveOf({{"tizer/", ""}, {"tizer/a.txt", "teaser"}})));
  app->networkWatch.notify();
  ASSERT_TRUE(deliverUntil(
      [&] { return app->shell->catalogue().packsReady() && app->loop.workInFlight() == 0; }));
  EXPECT_FALSE(shown("content"));
}

INSTANTIATE_TEST_SUITE_P(Reliability, PackFaultTest,
                         ::testing::Values("reset_mid_body", "server_error",
                                           "server_error_endless_body"),
                         g6test::byText);

}  // namespace
}  // namespace grade6
