// A probe and the download after it share one connection, and a kept-alive connection the
// server has closed costs a silent second try, never a failure or a byte counted twice.
#include <thread>

#include "tests/net/network_fixture.hpp"

using namespace std::chrono_literals;
using g6test::deliverUntil;
using g6test::NetworkTest;
using g6test::pattern;
using g6test::Recorder;
using g6test::Route;
using platform::Bytes;
using platform::Reachability;
using platform::TransferErrorKind;

namespace {

void expectProgressNeverGoesBack(const Recorder& seen, std::size_t size) {
  for (std::size_t i = 1; i < seen.progress.size(); ++i)
    EXPECT_GE(seen.progress[i].first, seen.progress[i - 1].first) << "report " << i;
  for (const auto& [loaded, total] : seen.progress) EXPECT_LE(loaded, size);
}

TEST_F(NetworkTest, ProbeAndTheDownloadAfterItShareOneConnection) {
  const Bytes archive = pattern(200'000, 3);
  server->route("/lesson.zip", Route::slow(archive, 16 * 1024, 5ms));
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);

  Recorder seen = getOnce(*network, server->url("/lesson.zip"));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, archive);
  EXPECT_EQ(server->requests().size(), 2u);
  EXPECT_EQ(server->connections(), 1);
}

// The server closes the kept connection after its idle time (one second here) before the
// request, or as the request arrives.
class ClosedConnectionTest : public NetworkTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosedConnectionTest, RequestOnItIsTriedOnceMoreOnAFreshOneAndCountsNoByteTwice) {
  const bool closedWhileIdle = GetParam();
  const Bytes archive = pattern(300'000, 4);
  Route route = Route::slow(archive, 32 * 1024, 5ms);
  route.closeReused = !closedWhileIdle;
  server->route("/lesson.zip", route);
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);
  if (closedWhileIdle) std::this_thread::sleep_for(1500ms);

  Recorder seen = getOnce(*network, server->url("/lesson.zip"));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, archive);
  EXPECT_EQ(seen.finals, 1);
  expectProgressNeverGoesBack(seen, archive.size());
  EXPECT_EQ(server->requestCount("/lesson.zip"), closedWhileIdle ? 1 : 2);
  EXPECT_EQ(server->connections(), 2);
}

INSTANTIATE_TEST_SUITE_P(Net, ClosedConnectionTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           return info.param ? "WhileIdle" : "AtTheRequest";
                         });

TEST_F(NetworkTest, ReusedConnectionCutMidBodyIsAFailureNotASecondTry) {
  server->route("/cut.zip", Route::dropped(pattern(100'000, 5), 30'000));
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);

  Recorder seen = getOnce(*network, server->url("/cut.zip"));
  EXPECT_FALSE(seen.body.has_value());
  ASSERT_TRUE(seen.error.has_value());
  EXPECT_EQ(seen.error->kind, TransferErrorKind::Io);
  EXPECT_EQ(server->requestCount("/cut.zip"), 1);
}

}  // namespace

namespace {

TEST_F(NetworkTest, PostCutWhileSentOnAReusedConnectionIsSentAgainOnAFreshOne) {
  Route route = Route::bytes(g6test::bytesOf("ok=1"), "application/x-www-form-urlencoded");
  route.closeReused = true;
  server->route("/sendkarnameh.php", route);
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);

  // Larger than what the sockets hold, so the server's close meets the body still being sent.
  const std::string value(900 * 1024, 'k');
  Recorder seen;
  auto post = network->post(server->url("/sendkarnameh.php"), {{"kar1", value}}, seen.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return seen.finals == 1; }));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, g6test::bytesOf("ok=1"));
  EXPECT_EQ(server->requestCount("/sendkarnameh.php"), 2);
  EXPECT_EQ(server->requests().back().body, "kar1=" + value);
}

}  // namespace
