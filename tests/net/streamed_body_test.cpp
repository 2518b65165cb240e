// A body taken as it arrives: in order and whole, paused while its taker is slow, refused part
// way, and dropped part way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "tests/net/network_fixture.hpp"

using namespace std::chrono_literals;
using g6test::deliverUntil;
using g6test::NetworkTest;
using g6test::pattern;
using g6test::Route;
using platform::Bytes;

namespace {

struct Taker {
  std::mutex mutex;
  Bytes taken;
  std::atomic<int> pieces{0}, ends{0}, cuts{0};
  std::atomic<bool> slow{false};
  std::size_t refuseAfter = ~std::size_t{0};
  std::vector<platform::ResponseHead> heads;
  int completed = 0, failed = 0;
  std::thread::id thread;

  platform::TransferHandlers handlers() {
    platform::TransferHandlers handlers;
    handlers.onCompleted = [this](Bytes body) {
      EXPECT_TRUE(body.empty());
      EXPECT_EQ(ends + cuts, 1);  // the body's calls all come first
      ++completed;
    };
    handlers.onFailed = [this](const platform::TransferError&) {
      EXPECT_EQ(ends + cuts, 1);
      ++failed;
    };
    handlers.body =
        platform::BodyStream{[this](std::span<const std::uint8_t> piece) -> platform::Status {
                               std::lock_guard lock(mutex);
                               thread = std::this_thread::get_id();
                               ++pieces;
                               if (slow) std::this_thread::sleep_for(2ms);
                               taken.insert(taken.end(), piece.begin(), piece.end());
                               if (taken.size() > refuseAfter) return platform::Error{"enough"};
                               return {};
                             },
                             [this] { ++ends; }, [this] { ++cuts; },
                             [this](const platform::ResponseHead& head) -> platform::Status {
                               std::lock_guard lock(mutex);
                               EXPECT_EQ(pieces, 0);  // before the first piece
                               heads.push_back(head);
                               return {};
                             }};
    return handlers;
  }
};

TEST_F(NetworkTest, AStreamedBodyComesInOrderAndWholeOffTheLoopThread) {
  const Bytes archive = pattern(3 << 20, 7);
  server->route("/f3.zip", Route::slow(archive, 64 << 10, 1ms));
  Taker taker;
  auto transfer = network->get(server->url("/f3.zip"), taker.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return taker.completed == 1; }));
  EXPECT_EQ(taker.taken, archive);
  EXPECT_EQ(taker.ends, 1);
  EXPECT_EQ(taker.cuts, 0);
  EXPECT_NE(taker.thread, std::this_thread::get_id());
  EXPECT_EQ(transfer->progress()->loaded, archive.size());
  EXPECT_EQ(loop.workInFlight(), 0);
}

// The body outruns its taker by far: the transfer waits for it rather than holding the body.
TEST_F(NetworkTest, ASlowTakerPausesTheTransferAndGetsEveryByte) {
  const Bytes archive = pattern(24 << 20, 3);
  server->route("/f3.zip", Route::bytes(archive));
  Taker taker;
  taker.slow = true;
  auto transfer = network->get(server->url("/f3.zip"), taker.handlers());
  auto progress = transfer->progress();
  std::uint64_t ahead = 0;  // the most the wire was ever ahead of the taker
  ASSERT_TRUE(deliverUntil(
      loop,
      [&] {
        std::lock_guard lock(taker.mutex);
        if (progress->loaded > taker.taken.size())
          ahead = std::max<std::uint64_t>(ahead, progress->loaded - taker.taken.size());
        return taker.completed == 1;
      },
      60s));
  // The pipe's 4 MiB, and what curl and the socket hold besides.
  EXPECT_LT(ahead, std::uint64_t{8} << 20);
  EXPECT_EQ(taker.taken.size(), archive.size());
  EXPECT_TRUE(taker.taken == archive);
}

// The rest of a body from an offset, while it is the same body: a 206 whose head names the
// part, and progress that counts from the offset; once the body has changed, 200 and all of it.
TEST_F(NetworkTest, TheRestOfABodyIsAskedForWhileItIsTheSameBody) {
  const Bytes archive = pattern(1 << 20, 4);
  Route route = Route::slow(archive, 64 << 10, 1ms);
  route.etag = "\"a1\"";
  route.lastModified = "Tue, 02 Jan 2024 03:04:06 GMT";
  route.ranges = true;
  server->route("/f3.zip", route);
  const std::uint64_t from = 700000;
  for (const std::string ifRange : {"\"a1\"", "\"a0\""}) {
    SCOPED_TRACE(ifRange);
    const bool same = ifRange == "\"a1\"";
    Taker taker;
    auto transfer = network->get(server->url("/f3.zip"), taker.handlers(),
                                 platform::RangeRequest{from, ifRange});
    ASSERT_TRUE(deliverUntil(loop, [&] { return taker.completed == 1; }));
    ASSERT_EQ(taker.heads.size(), 1u);
    const platform::ResponseHead& head = taker.heads[0];
    EXPECT_EQ(head.etag, "\"a1\"");
    EXPECT_EQ(head.lastModified, "Tue, 02 Jan 2024 03:04:06 GMT");
    EXPECT_EQ(server->requests().back().range, "bytes=700000-");
    EXPECT_EQ(server->requests().back().ifRange, ifRange);
    EXPECT_EQ(transfer->progress()->loaded, archive.size());
    EXPECT_EQ(transfer->progress()->total, archive.size());
    if (same) {
      EXPECT_EQ(head.status, 206);
      EXPECT_EQ(head.contentLength, archive.size() - from);
      ASSERT_TRUE(head.contentRange);
      EXPECT_EQ(head.contentRange->first, from);
      EXPECT_EQ(head.contentRange->last, archive.size() - 1);
      EXPECT_EQ(head.contentRange->total, archive.size());
      EXPECT_TRUE(taker.taken == Bytes(archive.begin() + from, archive.end()));
    } else {
      EXPECT_EQ(head.status, 200);
      EXPECT_EQ(head.contentLength, archive.size());
      EXPECT_FALSE(head.contentRange);
      EXPECT_TRUE(taker.taken == archive);
    }
  }
}

// A chunked answer announces no length; a head refused refuses the body.
TEST_F(NetworkTest, AChunkedHeadHasNoLengthAndARefusedHeadFailsTheTransfer) {
  server->route("/f3.zip", Route::chunkedBytes(pattern(300000, 2)));
  Taker taker;
  auto handlers = taker.handlers();
  handlers.body->onHead = [&](const platform::ResponseHead& head) -> platform::Status {
    taker.heads.push_back(head);
    return platform::Error{"not this one"};
  };
  auto transfer = network->get(server->url("/f3.zip"), std::move(handlers));
  ASSERT_TRUE(deliverUntil(loop, [&] { return taker.failed == 1; }));
  ASSERT_EQ(taker.heads.size(), 1u);
  EXPECT_EQ(taker.heads[0].status, 200);
  EXPECT_FALSE(taker.heads[0].contentLength);
  EXPECT_EQ(taker.pieces, 0);
  EXPECT_EQ(taker.cuts, 1);
}

TEST_F(NetworkTest, ARefusedBodyFailsTheTransferAndStopsIt) {
  const Bytes archive = pattern(8 << 20, 5);
  server->route("/f3.zip", Route::slow(archive, 64 << 10, 2ms));
  Taker taker;
  taker.refuseAfter = 256 << 10;
  auto transfer = network->get(server->url("/f3.zip"), taker.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return taker.failed == 1; }));
  EXPECT_EQ(taker.cuts, 1);
  EXPECT_EQ(taker.ends, 0);
  EXPECT_LT(taker.taken.size(), archive.size() / 2);
}

TEST_F(NetworkTest, ADroppedStreamMakesNoFurtherCall) {
  const Bytes archive = pattern(4 << 20, 9);
  server->route("/f3.zip", Route::slow(archive, 32 << 10, 5ms));
  Taker taker;
  auto transfer = network->get(server->url("/f3.zip"), taker.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return taker.pieces > 3; }));
  transfer.reset();
  const int seen = taker.pieces;
  std::this_thread::sleep_for(100ms);
  g6test::deliverFor(loop, 50ms);
  EXPECT_EQ(taker.pieces, seen);
  EXPECT_EQ(taker.completed + taker.failed, 0);
  EXPECT_EQ(loop.workInFlight(), 0);
}

// A server gone quiet mid-body leaves the body thread waiting for the next piece: dropping the
// transfer wakes it at once, rather than when the idle time (a minute) ends the transfer. The
// loop thread waits for that drop when the app quits during a stalled download.
TEST_F(NetworkTest, DroppingAStreamWhoseServerWentQuietReturnsAtOnce) {
  const Bytes archive = pattern(1 << 20, 6);
  server->route("/f3.zip", Route::stalled(archive, 100 << 10));
  Taker taker;
  auto transfer = network->get(server->url("/f3.zip"), taker.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] {
    std::lock_guard lock(taker.mutex);
    return taker.taken.size() == (100 << 10);
  }));
  std::this_thread::sleep_for(100ms);  // the body thread is back waiting
  const auto start = std::chrono::steady_clock::now();
  transfer.reset();
  // A few milliseconds as a rule; ten times a quit's whole cost still far below the idle time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_EQ(taker.completed + taker.failed, 0);
}

}  // namespace
