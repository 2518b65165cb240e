// A lesson download through the app: its probe and its GET go out on one connection, made for
// them alone (one TLS handshake per lesson), and nothing of it stays open once it is ready.

#include <gtest/gtest.h>

#include <chrono>

#include "../app/online_harness.hpp"
#include "tests/support/open_connections.hpp"

namespace grade6 {
namespace {

using g6test::Route;

constexpr const char* kLessonPath = "/quillora/grd06/olum/f3.zip";

class LessonConnectionTest : public testing::OnlineAppTest,
                             public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    OnlineAppTest::SetUp();
    makePacksReady();
    app->startToMainMenu();
    ASSERT_TRUE(deliverUntilQuiet());
    app->shell->tarnsationfxto("PLANET5");
  }
};

// The server closes the probe's connection as the GET arrives on it, or serves it.
TEST_P(LessonConnectionTest, ProbeAndGetShareAFreshConnectionAndNoneStaysOpen) {
  const bool closedAtTheGet = GetParam();
  platform::Bytes archive = folderLesson("f3", {"o_f3_a1", "o_f3_i1"});
  Route route = Route::slow(archive, archive.size() / 4 + 1, std::chrono::milliseconds(5));
  route.closeReused = closedAtTheGet;
  server->route(kLessonPath, route);
  const auto earlier = server->requests();
  tap("dl_613");
  ASSERT_TRUE(deliverUntilQuiet());
  ASSERT_TRUE(app->storage.exists("orvin/grd06/olum/f3/o_f3_i1.movie"));
  EXPECT_TRUE(app->log.contains("The file is written."));
  for (const auto& line : app->log.lines())
    EXPECT_EQ(line.rfind("An error occured: ", 0), std::string::npos) << line;

  const auto all = server->requests();
  ASSERT_EQ(all.size(), earlier.size() + (closedAtTheGet ? 3 : 2));
  const auto& probe = all[earlier.size()];
  const auto& get = all[earlier.size() + 1];
  EXPECT_EQ(probe.method, "HEAD");
  EXPECT_EQ(probe.path, "/");
  EXPECT_EQ(get.path, kLessonPath);
  EXPECT_EQ(get.remotePort, probe.remotePort);
  for (const auto& before : earlier) EXPECT_NE(before.remotePort, probe.remotePort);
  if (closedAtTheGet) {
    EXPECT_EQ(all.back().path, kLessonPath);
    EXPECT_NE(all.back().remotePort, probe.remotePort);  // tried again on a fresh one
  }
  EXPECT_EQ(g6test::openConnectionsTo(server->port()), 0);
}

INSTANTIATE_TEST_SUITE_P(Net, LessonConnectionTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ClosedAtTheGet" : "Kept"; });

}  // namespace
}  // namespace grade6
