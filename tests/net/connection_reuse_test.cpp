// A probe and the download after it share one connection, no connection outlives its use,
// and a kept-alive connection the server has closed costs a silent second try, never a
// failure or a byte counted twice.
#include <thread>

#include "tests/net/network_fixture.hpp"
#include "tests/support/open_connections.hpp"

using namespace std::chrono_literals;
using g6test::deliverUntil;
using g6test::NetworkTest;
using g6test::openConnectionsTo;
using g6test::pattern;
using g6test::Recorder;
using g6test::Route;
using platform::Bytes;
using platform::Reachability;
using platform::TransferErrorKind;

namespace {

// Checks the progress reports a Recorder collected. Equal neighbours are allowed, and the loop
// starts at 1 so that an empty or single-entry list passes. The bound on `loaded` catches a second
// try that adds its bytes to those of the first.
void expectProgressNeverGoesBack(const Recorder& seen, std::size_t size) {
  for (std::size_t i = 1; i < seen.progress.size(); ++i)
    EXPECT_GE(seen.progress[i].first, seen.progress[i - 1].first) << "report " << i;
  for (const auto& [loaded, total] : seen.progress) EXPECT_LE(loaded, size);
}

TEST_F(NetworkTest, ProbeAndTheDownloadAfterItShareOneConnectionThatClosesWithTheDownload) {
  const Bytes archive = pattern(200'000, 3);
  server->route("/lesson.zip", Route::slow(archive, 16 * 1024, 5ms));
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);
  // The probe has finished, yet its connection is still open, waiting for a request to follow.
  EXPECT_EQ(openConnectionsTo(server->port()), 1);

  Recorder seen = getOnce(*network, server->url("/lesson.zip"));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, archive);
  EXPECT_EQ(server->requests().size(), 2u);
  // Two requests over one connection prove the sharing: the probe and the download are both
  // counted in requests().
  EXPECT_EQ(server->connections(), 1);
  EXPECT_EQ(openConnectionsTo(server->port()), 0);
}

TEST_F(NetworkTest, ProbeNotFollowedClosesItsConnectionOnceItsLifeIsOver) {
  platform::NetworkSettings settings;
  settings.keptConnectionLife = 1s;
  network = makeNetwork(certificates.caFile.string(), settings);
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);
  // 100 ms is well inside the life of one second, so the connection must still be there.
  g6test::deliverFor(loop, 100ms);
  EXPECT_EQ(openConnectionsTo(server->port()), 1);  // still kept for the request that follows

  // Polls for up to five seconds, so a slow machine does not fail the test. The wait only sleeps
  // and delivers nothing from `loop`, so the closing must not depend on the loop being run.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (openConnectionsTo(server->port()) > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  // Asked again because the wait also ends at its deadline, with the connection possibly still
  // open.
  EXPECT_EQ(openConnectionsTo(server->port()), 0);
}

TEST_F(NetworkTest, DownloadOnAProbesConnectionMayLastLongerThanTheConnectionIsKept) {
  platform::NetworkSettings settings;
  // The life limits how long a connection waits unused, not how long a transfer on it may take. At
  // 16 KiB a piece the archive needs 13 pieces, and with 100 ms between them the download takes
  // over a second, more than ten times this life.
  settings.keptConnectionLife = 100ms;
  network = makeNetwork(certificates.caFile.string(), settings);
  const Bytes archive = pattern(200'000, 8);
  server->route("/lesson.zip", Route::slow(archive, 16 * 1024, 100ms));
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);

  Recorder seen = getOnce(*network, server->url("/lesson.zip"));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, archive);
  EXPECT_EQ(server->connections(), 1);
  EXPECT_EQ(openConnectionsTo(server->port()), 0);
}

// Every request but a probe closes its connection with its answer, before its last event: at
// rest nothing is left open.
enum class Ending { Body, ErrorStatus, Post, Redirect };

class OwnConnectionTest : public NetworkTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(OwnConnectionTest, ClosesWithItsAnswer) {
  // The redirect leads to a second server with its own port, so following it involves two
  // connections and both must be closed at the end.
  auto elsewhere = g6test::TestServer::https(certificates);
  elsewhere->route("/moved.zip", Route::bytes(pattern(50'000, 6)));
  server->route("/lesson.zip", Route::bytes(pattern(50'000, 7)));
  server->route("/missing.zip", Route::withStatus(404, "not here"));
  server->route("/old.zip", Route::redirect(elsewhere->url("/moved.zip")));
  server->route("/report", Route::bytes(g6test::bytesOf("ok=1")));

  // Declared before the transfer and so destroyed after it, since the transfer is given its
  // handlers. The transfer itself is declared outside the switch to stay alive while events are
  // delivered.
  Recorder seen;
  std::unique_ptr<platform::Transfer> transfer;
  switch (GetParam()) {
    case Ending::Body:
      transfer = network->get(server->url("/lesson.zip"), seen.handlers());
      break;
    case Ending::ErrorStatus:
      transfer = network->get(server->url("/missing.zip"), seen.handlers());
      break;
    case Ending::Post:
      transfer = network->post(server->url("/report"), {{"kar1", "4"}}, seen.handlers());
      break;
    case Ending::Redirect:
      transfer = network->get(server->url("/old.zip"), seen.handlers());
      break;
  }
  ASSERT_TRUE(deliverUntil(loop, [&] { return seen.finals == 1; }));
  // Works in both directions: the 404 must be reported as an error, and the other three endings
  // must not be.
  EXPECT_EQ(seen.error.has_value(), GetParam() == Ending::ErrorStatus) << seen.errorText();
  // Checked without any waiting, because the connection has to be closed before the last event is
  // delivered.
  EXPECT_EQ(openConnectionsTo(server->port()), 0);
  EXPECT_EQ(openConnectionsTo(elsewhere->port()), 0);
}

INSTANTIATE_TEST_SUITE_P(Net, OwnConnectionTest,
                         ::testing::Values(Ending::Body, Ending::ErrorStatus, Ending::Post,
                                           Ending::Redirect),
                         [](const auto& info) {
                           switch (info.param) {
                             case Ending::Body:
                               return "Body";
                             case Ending::ErrorStatus:
                               return "ErrorStatus";
                             case Ending::Post:
                               return "Post";
                             case Ending::Redirect:
                               return "Redirect";
                           }
                           // No listed value gets here, but the lambda must return on this path
                           // too, and with the same type as the other returns for its return type
                           // to be deduced.
                           return "";
                         });

// The server closes the kept connection after its idle time (one second here) before the
// request, or as the request arrives.
class ClosedConnectionTest : public NetworkTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosedConnectionTest, RequestOnItIsTriedOnceMoreOnAFreshOneAndCountsNoByteTwice) {
  const bool closedWhileIdle = GetParam();
  const Bytes archive = pattern(300'000, 4);
  Route route = Route::slow(archive, 32 * 1024, 5ms);
  // Set only for the second case, where the server accepts the request on the reused connection
  // and then closes it. In the first case the idle time does the closing.
  route.closeReused = !closedWhileIdle;
  server->route("/lesson.zip", route);
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);
  // Half a second more than the server's idle time of one second, so the connection is gone before
  // the request is made.
  if (closedWhileIdle) std::this_thread::sleep_for(1500ms);

  Recorder seen = getOnce(*network, server->url("/lesson.zip"));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, archive);
  // One final event means that the failed first try was not reported to the caller.
  EXPECT_EQ(seen.finals, 1);
  expectProgressNeverGoesBack(seen, archive.size());
  // Closed while idle, the first try never reaches the server as a request, which leaves 1. Closed
  // at the request, the server has already counted it and sees it again on the fresh connection,
  // which makes 2.
  EXPECT_EQ(server->requestCount("/lesson.zip"), closedWhileIdle ? 1 : 2);
  // Two in both cases: the one the probe opened and the fresh one.
  EXPECT_EQ(server->connections(), 2);
  EXPECT_EQ(openConnectionsTo(server->port()), 0);
}

INSTANTIATE_TEST_SUITE_P(Net, ClosedConnectionTest, ::testing::Values(true, false),
                         [](const auto& info) {
                           return info.param ? "WhileIdle" : "AtTheRequest";
                         });

TEST_F(NetworkTest, ReusedConnectionCutMidBodyIsAFailureNotASecondTry) {
  // The connection is cut after 30,000 of 100,000 bytes. The answer has begun by then, so this is
  // no longer a stale connection found closed, and the request must not be repeated.
  server->route("/cut.zip", Route::dropped(pattern(100'000, 5), 30'000));
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);

  Recorder seen = getOnce(*network, server->url("/cut.zip"));
  EXPECT_FALSE(seen.body.has_value());
  ASSERT_TRUE(seen.error.has_value());
  EXPECT_EQ(seen.error->kind, TransferErrorKind::Io);
  EXPECT_EQ(server->requestCount("/cut.zip"), 1);
}

TEST_F(NetworkTest, PostCutWhileSentOnAReusedConnectionIsSentAgainOnAFreshOne) {
  Route route = Route::bytes(g6test::bytesOf("ok=1"), "application/x-www-form-urlencoded");
  // Only a reused connection is closed, so the second try, on a fresh one, gets its answer.
  route.closeReused = true;
  server->route("/sendkarnameh.php", route);
  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);

  // Larger than what the sockets hold, so the server's close meets the body still being sent;
  // and large enough that curl asks for a "100 Continue" first, after which it never sends a
  // request again itself: the second try is the network layer's own, every time.
  const std::string value(std::size_t{8} << 20, 'k');
  Recorder seen;
  auto post = network->post(server->url("/sendkarnameh.php"), {{"kar1", value}}, seen.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return seen.finals == 1; }));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, g6test::bytesOf("ok=1"));
  // Both tries are counted, the one that was cut off and the one that was answered.
  EXPECT_EQ(server->requestCount("/sendkarnameh.php"), 2);
  // The last request must carry the whole body again from its first byte, not the rest left over
  // from the first try. The letter k needs no escaping in a form, so the body can be compared as
  // plain text.
  EXPECT_EQ(server->requests().back().body, "kar1=" + value);
}

}  // namespace
