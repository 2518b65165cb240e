// What the network cannot do to the app: an answer too large to hold fails instead of
// exhausting memory, and a connection gone silent fails instead of staying under way.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <limits>

#include "tests/net/network_fixture.hpp"

using namespace std::chrono_literals;
using g6test::NetworkTest;
using g6test::pattern;
using g6test::Recorder;
using g6test::Route;
using platform::Bytes;
using platform::NetworkSettings;
using platform::TransferErrorKind;

namespace {

constexpr std::size_t kLimit = 64 * 1024;

TEST_F(NetworkTest, BodyBeyondTheSizeLimitFailsAndOneAtItCompletes) {
  auto limited = makeNetwork(certificates.caFile.string(), NetworkSettings{.maxBodyBytes = kLimit});
  struct Case {
    std::string path;
    Route route;
    bool completes;
  };
  // Refused on its announced length, before the little it holds arrives.
  Route announcedHuge = Route::bytes(pattern(1000, 1));
  announcedHuge.announcedLength = std::uint64_t{1} << 40;
  std::vector<Case> cases = {
      {"/announced-huge", announcedHuge, false},
      {"/announced-over", Route::bytes(pattern(kLimit + 1, 1)), false},
      {"/chunked-over", Route::chunkedBytes(pattern(3 * kLimit, 2)), false},
      {"/announced-at", Route::bytes(pattern(kLimit, 3)), true},
      {"/chunked-at", Route::chunkedBytes(pattern(kLimit, 4)), true},
  };
  for (auto& c : cases) {
    Bytes expected = c.route.body;
    server->route(c.path, c.route);
    Recorder seen = getOnce(*limited, server->url(c.path));
    if (c.completes) {
      EXPECT_EQ(seen.body, expected) << c.path << ": " << seen.errorText();
      continue;
    }
    ASSERT_TRUE(seen.error.has_value()) << c.path;
    EXPECT_EQ(seen.error->kind, TransferErrorKind::Io) << c.path;
    EXPECT_EQ(seen.error->text, "answer too large") << c.path;
    EXPECT_FALSE(seen.body.has_value()) << c.path;
  }
  EXPECT_EQ(loop.workInFlight(), 0);
}

// An announced length within the limit but beyond the memory there is. Under the sanitizers a
// failed allocation ends the process rather than throwing, so only a plain build runs it.
TEST_F(NetworkTest, BodyBeyondTheMemoryLeftFails) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer aborts on a failed allocation";
#endif
  auto unlimited = makeNetwork(certificates.caFile.string(),
                               {.maxBodyBytes = std::numeric_limits<std::uint64_t>::max()});
  Route huge = Route::bytes(pattern(1000, 5));
  huge.announcedLength = std::uint64_t{1} << 50;
  server->route("/huge.zip", huge);
  Recorder seen = getOnce(*unlimited, server->url("/huge.zip"));
  ASSERT_TRUE(seen.error.has_value());
  EXPECT_EQ(seen.error->kind, TransferErrorKind::Io);
  EXPECT_EQ(seen.error->text, "answer too large for the memory left");
}

// The status is all a caller takes from an error answer: however long its body runs, the
// transfer ends as soon as the status is known, as for a short one.
TEST_F(NetworkTest, ErrorAnswerEndsWithItsStatusHoweverLongItsBody) {
  struct Case {
    std::string path;
    Route route;
    long status;
    bool post;
  };
  std::vector<Case> cases = {
      {"/plain-500", Route::withStatus(500, "server trouble"), 500, false},
      {"/endless-500", Route::endlessBody(500), 500, false},
      {"/endless-404", Route::endlessBody(404), 404, false},
      {"/endless-post", Route::endlessBody(503), 503, true},
  };
  for (auto& c : cases) {
    server->route(c.path, c.route);
    Recorder seen;
    auto transfer = c.post ? network->post(server->url(c.path), {{"id1", "7"}}, seen.handlers())
                           : network->get(server->url(c.path), seen.handlers());
    EXPECT_TRUE(g6test::deliverUntil(
        loop, [&] { return seen.finals > 0; }, 2s))
        << c.path;
    transfer.reset();
    if (!seen.error) {
      ADD_FAILURE() << c.path << ": no failure";
      continue;
    }
    EXPECT_EQ(seen.error->kind, TransferErrorKind::HttpStatus)
        << c.path << ": " << seen.errorText();
    EXPECT_EQ(seen.error->text, "HTTP " + std::to_string(c.status)) << c.path;
    EXPECT_EQ(seen.error->httpStatus, c.status) << c.path;
    EXPECT_FALSE(seen.body.has_value()) << c.path;
    EXPECT_EQ(seen.finals, 1) << c.path;
  }
  // What the sockets' buffers hold at most: the client stopped reading at the status.
  EXPECT_LT(server->endlessBytesSent(), std::uint64_t{16} << 20);
  EXPECT_EQ(loop.workInFlight(), 0);
}

// Accepts connections into its backlog and never answers, not even the TLS handshake.
class SilentListener {
 public:
  SilentListener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 8) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("silent listener: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(socket_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

TEST_F(NetworkTest, ConnectionSilentForTheIdleTimeFails) {
  auto impatient = makeNetwork(certificates.caFile.string(), NetworkSettings{.idleTimeout = 1s});
  SilentListener listener;
  server->route("/unanswered.zip", Route::late(1h));
  server->route("/stalled.zip", Route::stalled(pattern(100'000, 6), 30'000));
  for (const std::string& url :
       {listener.url("/f3.zip"), server->url("/unanswered.zip"), server->url("/stalled.zip")}) {
    // The speed is measured over the last few seconds, so a stall after a burst of bytes shows
    // a few seconds late; the transfer would otherwise stay under way for the hour.
    Recorder seen = getOnce(*impatient, url);
    ASSERT_TRUE(seen.error.has_value()) << url;
    EXPECT_EQ(seen.error->kind, TransferErrorKind::Io) << url << ": " << seen.error->text;
    EXPECT_FALSE(seen.body.has_value());
  }
  EXPECT_EQ(loop.workInFlight(), 0);
}

TEST_F(NetworkTest, SlowTransferThatKeepsMovingOutlastsTheIdleTime) {
  auto impatient = makeNetwork(certificates.caFile.string(), NetworkSettings{.idleTimeout = 1s});
  const Bytes archive = pattern(20'000, 7);
  server->route("/slow.zip", Route::slow(archive, 2'000, 300ms));  // about 3 s in all
  Recorder seen = getOnce(*impatient, server->url("/slow.zip"));
  EXPECT_EQ(seen.body, archive) << seen.errorText();
}

}  // namespace
