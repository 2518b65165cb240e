// What the network cannot do to the app: an answer too large to hold fails instead of
// exhausting memory.
#include <limits>

#include "tests/net/network_fixture.hpp"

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

}  // namespace
