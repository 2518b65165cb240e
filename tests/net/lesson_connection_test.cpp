// A lesson download through the app: while the subject screen shows a download control, one
// connection to the content server is held open, and the tap's probe and GET go out on it (no
// handshake after the tap). It goes when the screen goes; one the server closed costs one fresh
// connection, never the lesson; a probe that fails sends no GET.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../app/online_harness.hpp"
#include "content/catalogue.hpp"
#include "content/lesson_download.hpp"
#include "platform/display/controls.hpp"
#include "tests/support/open_connections.hpp"

namespace grade6 {
namespace {

using namespace std::chrono_literals;
using g6test::Route;

constexpr const char* kLessonPath = "/quillora/grd06/olum/f3.zip";

bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class LessonConnectionTest : public testing::OnlineAppTest {
 protected:
  void SetUp() override {
    OnlineAppTest::SetUp();
    makePacksReady();
    app->startToMainMenu();
    ASSERT_TRUE(deliverUntilQuiet());
    // The banner step's connection is gone before the subject screen holds its own.
    ASSERT_TRUE(within(5s, [&] { return g6test::openConnectionsTo(server->port()) == 0; }));
    before = server->requests().size();
    connectionsBefore = server->connections();
    app->shell->tarnsationfxto("PLANET5");
  }

  // The subject screen's connection open, its HEAD answered.
  void warmed() {
    ASSERT_TRUE(within(5s, [&] { return server->requests().size() == before + 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(g6test::openConnectionsTo(server->port()), 1);
    EXPECT_EQ(server->connections(), connectionsBefore + 1);
  }
  void expectLessonReady() {
    ASSERT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_i1.movie"));
    EXPECT_TRUE(app->log.contains("The file is written."));
    for (const auto& line : app->log.lines())
      EXPECT_EQ(line.rfind("An error occured: ", 0), std::string::npos) << line;
  }
  std::string message() {
    auto* box = control("msg_box");
    auto* text = app->stage.screen().findAs<platform::TextField>("msg_txt");
    return box && box->visible() ? text->text() : "<hidden>";
  }
  void serveLesson(bool closeReused = false) {
    platform::Bytes archive = folderLesson("f3", {"o_f3_a1", "o_f3_i1"});
    Route route = Route::slow(archive, archive.size() / 4 + 1, 5ms);
    route.closeReused = closeReused;
    server->route(kLessonPath, route);
  }

  std::size_t before = 0;
  int connectionsBefore = 0;
};

TEST_F(LessonConnectionTest, TheHeldConnectionCarriesTheProbeAndTheGet) {
  serveLesson();
  warmed();
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  expectLessonReady();

  const auto all = server->requests();
  ASSERT_EQ(all.size(), before + 3);
  const auto& held = all[before];
  const auto& probe = all[before + 1];
  const auto& get = all[before + 2];
  EXPECT_EQ(held.method, "HEAD");
  EXPECT_EQ(probe.method, "HEAD");
  EXPECT_EQ(probe.path, "/");
  EXPECT_EQ(get.path, kLessonPath);
  EXPECT_EQ(probe.remotePort, held.remotePort);
  EXPECT_EQ(get.remotePort, held.remotePort);
  EXPECT_EQ(server->connections(), connectionsBefore + 1);
}

// The server closes the held connection while it is idle (its keep-alive is one second), or
// as the GET arrives on it.
class ClosedLessonConnectionTest : public LessonConnectionTest,
                                   public ::testing::WithParamInterface<bool> {};

TEST_P(ClosedLessonConnectionTest, CostsOneFreshConnectionAndTheLessonArrives) {
  const bool closedWhileIdle = GetParam();
  serveLesson(!closedWhileIdle);
  warmed();
  if (closedWhileIdle) std::this_thread::sleep_for(1500ms);
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  expectLessonReady();
  EXPECT_EQ(server->connections(), connectionsBefore + 2);
  EXPECT_EQ(server->requestCount(kLessonPath), closedWhileIdle ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Net, ClosedLessonConnectionTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WhileIdle" : "AtTheGet"; });

TEST_F(LessonConnectionTest, AProbeThatFailsSendsNoGet) {
  serveLesson();
  warmed();
  server->stop();
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  EXPECT_EQ(message(), LessonDownloads::kUnreachable);
  EXPECT_TRUE(shown("dl_613"));
  EXPECT_FALSE(shown("prog_613"));
  EXPECT_EQ(server->requestCount(kLessonPath), 0);
  for (const auto& line : app->log.lines())
    EXPECT_EQ(line.rfind("An error occured: ", 0), std::string::npos) << line;
}

TEST_F(LessonConnectionTest, LeavingTheScreenClosesTheConnection) {
  warmed();
  app->shell->tarnsationfxto("maina");
  EXPECT_TRUE(within(2s, [&] { return g6test::openConnectionsTo(server->port()) == 0; }));
  EXPECT_EQ(server->requests().size(), before + 1);
}

TEST_F(LessonConnectionTest, ANetworkChangeOpensAFreshOne) {
  warmed();
  app->networkWatch.notify();
  ASSERT_TRUE(within(5s, [&] { return server->requests().size() == before + 2; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(server->connections(), connectionsBefore + 2);
  EXPECT_EQ(g6test::openConnectionsTo(server->port()), 1);
}

// Every lesson of the screen ready: no download control, so nothing is held.
TEST_F(LessonConnectionTest, AScreenWithoutDownloadControlsHoldsNothing) {
  const Catalogue catalogue(app->storage);
  for (const LessonRecord& item : catalogue.subjectByLabel("PLANET5")->lessons)
    ASSERT_TRUE(app->storage.makeFolder(item.marker)) << item.marker;
  app->shell->tarnsationfxto("maina");
  std::this_thread::sleep_for(200ms);
  before = server->requests().size();
  app->shell->tarnsationfxto("PLANET5");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(server->requests().size(), before);
  EXPECT_EQ(g6test::openConnectionsTo(server->port()), 0);
}

}  // namespace
}  // namespace grade6
