// A connection held warm: opened and handshaken before the first request, carrying the probe
// and the download after it, and closed when the hold goes, after its quiet life, or renewed
// when the network changes. A server that closed it meanwhile costs one fresh connection.
#include <thread>

#include "tests/net/network_fixture.hpp"
#include "tests/support/open_connections.hpp"

using namespace std::chrono_literals;
using g6test::NetworkTest;
using g6test::openConnectionsTo;
using g6test::pattern;
using g6test::Recorder;
using g6test::Route;
using platform::Bytes;
using platform::Reachability;

namespace {

// Polls, on the test's own thread, for what the network thread does on its own.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class WarmConnectionTest : public NetworkTest {
 protected:
  // A server that keeps idle connections open longer than any test here waits.
  void SetUp() override {
    NetworkTest::SetUp();
    server = g6test::TestServer::https(certificates, 0, 30);
  }

  // Holds a connection and waits until it is open, its opening HEAD answered.
  std::unique_ptr<platform::WarmConnection> warmed() {
    auto warm = network->warm(server->url("/"));
    EXPECT_TRUE(within(5s, [&] { return server->requestCount("/") == 1; }));
    std::this_thread::sleep_for(100ms);  // the answer taken in, the connection idle
    EXPECT_EQ(openConnectionsTo(server->port()), 1);
    EXPECT_EQ(loop.workInFlight(), 0);
    return warm;
  }
};

TEST_F(WarmConnectionTest, CarriesTheProbeAndTheDownloadAndStaysOpenForTheNext) {
  const Bytes archive = pattern(200'000, 3);
  server->route("/lesson.zip", Route::slow(archive, 16 * 1024, 5ms));
  auto warm = warmed();

  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);
  Recorder seen = getOnce(*network, server->url("/lesson.zip"));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, archive);
  ASSERT_EQ(server->requests().size(), 3u);
  EXPECT_EQ(server->connections(), 1);
  const auto requests = server->requests();
  for (const auto& request : requests) EXPECT_EQ(request.remotePort, requests[0].remotePort);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(openConnectionsTo(server->port()), 1);  // still held for the next tap

  warm.reset();
  EXPECT_TRUE(within(2s, [&] { return openConnectionsTo(server->port()) == 0; }));
}

TEST_F(WarmConnectionTest, ClosesWhenTheHoldGoes) {
  auto warm = warmed();
  warm.reset();
  EXPECT_TRUE(within(2s, [&] { return openConnectionsTo(server->port()) == 0; }));
  EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(WarmConnectionTest, ClosesAfterAQuietWhileThoughStillHeld) {
  platform::NetworkSettings settings;
  settings.warmConnectionLife = 300ms;
  network = makeNetwork(certificates.caFile.string(), settings);
  auto warm = warmed();
  EXPECT_TRUE(within(3s, [&] { return openConnectionsTo(server->port()) == 0; }));
  EXPECT_EQ(server->connections(), 1);
}

TEST_F(WarmConnectionTest, ANetworkChangeReplacesItWithAFreshOne) {
  auto warm = warmed();
  warm->renew();
  ASSERT_TRUE(within(5s, [&] { return server->requestCount("/") == 2; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(server->connections(), 2);
  EXPECT_EQ(openConnectionsTo(server->port()), 1);
  const auto requests = server->requests();
  EXPECT_NE(requests[0].remotePort, requests[1].remotePort);
}

// The server closes the held connection while it is idle (its keep-alive of one second), or
// as the probe arrives on it: the probe and the download still go through, on one more.
class ClosedWarmConnectionTest : public NetworkTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosedWarmConnectionTest, CostsOneFreshConnectionAndTheDownloadStillArrives) {
  const bool closedWhileIdle = GetParam();
  const Bytes archive = pattern(300'000, 4);
  server->route("/lesson.zip", Route::slow(archive, 32 * 1024, 5ms));
  auto warm = network->warm(server->url("/"));
  ASSERT_TRUE(within(5s, [&] { return server->requestCount("/") == 1; }));
  std::this_thread::sleep_for(closedWhileIdle ? 1500ms : 100ms);
  if (!closedWhileIdle) {
    Route probe = Route::bytes({});
    probe.closeReused = true;
    server->route("/", probe);
  }

  ASSERT_EQ(probeOnce(server->url("/")), Reachability::Available);
  Recorder seen = getOnce(*network, server->url("/lesson.zip"));
  ASSERT_TRUE(seen.body.has_value()) << seen.errorText();
  EXPECT_EQ(*seen.body, archive);
  EXPECT_EQ(seen.finals, 1);
  EXPECT_EQ(server->connections(), 2);
  EXPECT_EQ(server->requestCount("/lesson.zip"), 1);
}

INSTANTIATE_TEST_SUITE_P(Net, ClosedWarmConnectionTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WhileIdle" : "AtTheProbe"; });

}  // namespace
