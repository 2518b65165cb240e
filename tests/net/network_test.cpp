/*
 * Runs GETs, form posts and probes against HTTP and HTTPS servers on the local machine and checks
 * what reaches the callbacks. A typical test gives the server a route, starts the request, pumps
 * the fixture's loop until a final event or a report has come, then reads the Recorder or the
 * server's own list of requests. The returned handle must be held meanwhile, since dropping it
 * cancels the request. `loop.workInFlight()` is the shared count that shows whether ended or
 * dropped work was let go.
 */
#include <algorithm>
#include <set>

#include "tests/net/network_fixture.hpp"

using namespace std::chrono_literals;
using g6test::bytesOf;
using g6test::deliverUntil;
using g6test::NetworkTest;
using g6test::pattern;
using g6test::Recorder;
using g6test::Route;
using g6test::TestCertificates;
using g6test::TestServer;
using platform::Bytes;
using platform::Network;
using platform::Reachability;
using platform::Transfer;
using platform::TransferError;
using platform::TransferErrorKind;

namespace {

TEST_F(NetworkTest, GetReportsProgressThenTheWholeBody) {
  const Bytes archive = pattern(64 * 1024, 1);
  server->route("/quillora/grd06/olum/f3.zip", Route::slow(archive, 8 * 1024, 20ms));

  Recorder seen;
  auto handlers = seen.handlers();
  std::unique_ptr<Transfer> transfer;
  // The app drops a transfer in its own completion handler.
  handlers.onCompleted = [&, done = handlers.onCompleted](Bytes body) {
    // The handler destroys the transfer that is calling it and then still uses `done` and `body`.
    // The body is its own parameter and survives; `done` lives in the handler, so the Network has
    // to keep a running handler alive until it returns.
    transfer.reset();
    done(std::move(body));
  };
  transfer = network->get(server->url("/quillora/grd06/olum/f3.zip"), handlers);
  // Taken while the transfer exists: the completion handler drops the transfer, yet the final
  // figures are read from this object at the end.
  auto progress = transfer->progress();
  EXPECT_EQ(loop.workInFlight(), 1);

  ASSERT_TRUE(deliverUntil(loop, [&] { return seen.finals == 1; }));
  ASSERT_TRUE(seen.body.has_value());
  EXPECT_EQ(*seen.body, archive);
  EXPECT_FALSE(seen.error.has_value());
  EXPECT_EQ(transfer, nullptr);
  EXPECT_EQ(loop.workInFlight(), 0);

  ASSERT_GE(seen.progress.size(), 2u);
  bool partway = false;
  for (std::size_t i = 0; i < seen.progress.size(); ++i) {
    auto [loaded, total] = seen.progress[i];
    if (i > 0) {
      EXPECT_GE(loaded, seen.progress[i - 1].first);
    }
    // Only a report with the full total and a count strictly inside it will do, such as 8,192 of
    // 65,536; a 0 at the start or the closing 65,536 of 65,536 does not show progress under way.
    if (total == archive.size() && loaded > 0 && loaded < total) partway = true;
  }
  EXPECT_TRUE(partway) << "no report while the body was under way";
  EXPECT_EQ(progress->loaded, archive.size());
  EXPECT_EQ(progress->total, archive.size());
}

TEST_F(NetworkTest, HttpErrorStatusIsAFailureWithoutItsBody) {
  server->route("/broken", Route::withStatus(500, "<html>server error</html>"));
  server->route("/missing", Route::withStatus(404, "<html>not here</html>"));
  Recorder broken, missing;
  auto a = network->get(server->url("/broken"), broken.handlers());
  auto b = network->get(server->url("/missing"), missing.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return broken.finals + missing.finals == 2; }));

  for (auto [seen, status] : {std::pair{&broken, 500}, std::pair{&missing, 404}}) {
    EXPECT_FALSE(seen->body.has_value());
    ASSERT_TRUE(seen->error.has_value());
    EXPECT_EQ(seen->error->kind, TransferErrorKind::HttpStatus);
    EXPECT_EQ(seen->error->text, "HTTP " + std::to_string(status));
    EXPECT_EQ(seen->error->httpStatus, status);
  }
  EXPECT_EQ(loop.workInFlight(), 0);
}

TEST_F(NetworkTest, ConnectionDroppedMidBodyIsAFailure) {
  server->route("/cut.zip", Route::dropped(pattern(100'000, 2), 30'000));
  Recorder seen;
  auto transfer = network->get(server->url("/cut.zip"), seen.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return seen.finals == 1; }));
  EXPECT_FALSE(seen.body.has_value());
  ASSERT_TRUE(seen.error.has_value());
  EXPECT_EQ(seen.error->kind, TransferErrorKind::Io);
  EXPECT_FALSE(seen.error->text.empty());
  EXPECT_TRUE(transfer->finished());
}

TEST_F(NetworkTest, TransfersInFlightTogetherEachGetTheirOwnEvents) {
  // The first connection loads the system's CA store; load it before the race starts.
  EXPECT_EQ(probeOnce(server->url("/")), Reachability::Available);
  constexpr int kCount = 3;
  std::vector<Bytes> bodies;
  // Sized up front because the handlers keep the address of their Recorder; growing the vector
  // while transfers run could move the elements away from under them.
  std::vector<Recorder> seen(kCount);
  std::vector<std::unique_ptr<Transfer>> transfers;
  std::vector<int> events;  // i for a progress report of transfer i, -1 for any completion
  for (int i = 0; i < kCount; ++i) {
    bodies.push_back(pattern(20'000 + 5'000 * i, static_cast<std::uint8_t>(i)));
    std::string path = "/item" + std::to_string(i) + ".zip";
    // Pieces of 2,000 bytes every 15 ms make 10, 13 and 15 pieces for the three sizes, so the
    // shortest takes about 150 ms and leaves the others time to report before it ends.
    server->route(path, Route::slow(bodies.back(), 2'000, 15ms));
    auto handlers = seen[i].handlers();
    // `inner` copies the Recorder's handler before the assignment replaces it, and `i` is copied
    // because the loop variable has moved on by the time a report comes.
    handlers.onProgress = [&, i, inner = handlers.onProgress](std::uint64_t l, std::uint64_t t) {
      events.push_back(i);
      inner(l, t);
    };
    handlers.onCompleted = [&, inner = handlers.onCompleted](Bytes body) {
      events.push_back(-1);
      inner(std::move(body));
    };
    transfers.push_back(network->get(server->url(path), handlers));
  }
  EXPECT_EQ(loop.workInFlight(), kCount);
  ASSERT_TRUE(deliverUntil(
      loop, [&] { return seen[0].finals + seen[1].finals + seen[2].finals == kCount; }));

  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(seen[i].body.has_value()) << i;
    EXPECT_EQ(*seen[i].body, bodies[i]) << i;
    for (auto [loaded, total] : seen[i].progress) {
      EXPECT_LE(loaded, bodies[i].size());
      if (total != 0) {
        EXPECT_EQ(total, bodies[i].size());
      }
    }
  }
  // Side by side, not one after the other: every transfer moved before the first one ended.
  std::set<int> movedBeforeFirstEnd(events.begin(), std::find(events.begin(), events.end(), -1));
  // Events such as 0, 1, 0, 2, -1 reduce to the set of 0, 1 and 2, whose size is the 3 transfers;
  // run in turn, only 0 would stand before the first -1.
  EXPECT_EQ(movedBeforeFirstEnd.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(loop.workInFlight(), 0);
}

TEST_F(NetworkTest, DroppingATransferCancelsIt) {
  // 100 pieces at 20 ms last about 2 s, so the first report comes long before the end and the drop
  // hits a transfer under way.
  server->route("/long.zip", Route::slow(pattern(200'000, 3), 2'000, 20ms));
  Recorder seen;
  auto transfer = network->get(server->url("/long.zip"), seen.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return !seen.progress.empty(); }));
  transfer.reset();
  EXPECT_EQ(loop.workInFlight(), 0);
  std::size_t reports = seen.progress.size();

  // The server notices the client went away; nothing more reaches the handlers.
  ASSERT_TRUE(deliverUntil(loop, [&] { return server->abandoned() == 1; }));
  // Time for about five more pieces, had the transfer gone on.
  g6test::deliverFor(loop, 100ms);
  EXPECT_EQ(seen.progress.size(), reports);
  EXPECT_EQ(seen.finals, 0);
}

TEST_F(NetworkTest, TransferOutlivingTheNetworkGetsNoFurtherEvent) {
  server->route("/long.zip", Route::slow(pattern(50'000, 4), 2'000, 20ms));
  Recorder seen;
  auto transfer = network->get(server->url("/long.zip"), seen.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return !seen.progress.empty(); }));
  // Destroying the Network must bring no final event, neither a body nor a failure, and the work
  // stays counted: the loop is free of it only when the transfer's own handle goes.
  network.reset();
  g6test::deliverFor(loop, 200ms);
  EXPECT_EQ(seen.finals, 0);
  EXPECT_EQ(loop.workInFlight(), 1);
  transfer.reset();
  EXPECT_EQ(loop.workInFlight(), 0);
}

TEST_F(NetworkTest, ProbeCountsAnyHttpAnswerAsAvailable) {
  // The root has no route: a 404 is an answer all the same.
  EXPECT_EQ(probeOnce(server->url("/")), Reachability::Available);
  server->route("/", Route::withStatus(500));
  EXPECT_EQ(probeOnce(server->url("/")), Reachability::Available);
  EXPECT_EQ(server->requests().back().method, "HEAD");
}

TEST_F(NetworkTest, ProbeReportsUnavailableForRefusalTlsFailureAndSilence) {
  EXPECT_EQ(probeOnce(refusedUrl()), Reachability::Unavailable);
  auto stranger = strangerServer();
  EXPECT_EQ(probeOnce(stranger->url("/")), Reachability::Unavailable);
  // The answer would come after 5 s but the limit is 300 ms, so here the probe's own time limit
  // ends it.
  server->route("/", Route::late(5s));
  EXPECT_EQ(probeOnce(server->url("/"), 300ms), Reachability::Unavailable);
}

TEST_F(NetworkTest, ServerBackOnItsPortIsReachableAgain) {
  int port = server->port();
  server->stop();
  EXPECT_EQ(probeOnce(server->url("/")), Reachability::Unavailable);
  // The new server is built before the assignment destroys the old one, so `stop` must already
  // have given up the port. It takes the same certificates, which the existing Network trusts.
  server = TestServer::https(certificates, port);
  EXPECT_EQ(probeOnce(server->url("/")), Reachability::Available);
}

TEST_F(NetworkTest, DroppedProbeReportsNothing) {
  server->route("/", Route::late(400ms));
  int reports = 0;
  auto probe = network->probe(server->url("/"), [&](Reachability) { ++reports; });
  EXPECT_EQ(loop.workInFlight(), 1);
  probe.reset();
  EXPECT_EQ(loop.workInFlight(), 0);
  // 600 ms reach past the 400 ms at which the answer would have come, so a late report would be
  // counted.
  g6test::deliverFor(loop, 600ms);
  EXPECT_EQ(reports, 0);
}

TEST_F(NetworkTest, CreateFailsOnAnUnreadableCaFile) {
  auto made = Network::create(loop, (dir / "absent.pem").string());
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().find("absent.pem"), std::string::npos);
}

TEST_F(NetworkTest, FormPostSendsUrlEncodedVariables) {
  auto plain = TestServer::http();
  plain->route("/sendkarnameh.php",
               Route::bytes(bytesOf("ok=1"), "application/x-www-form-urlencoded"));
  Recorder seen;
  auto post =
      network->post(plain->url("/sendkarnameh.php"),
                    {{"id1", "null"}, {"kar1", "0,4,2"}, {"grade1", "grd06"}, {"x y", "a&b=c/é"}},
                    seen.handlers());
  ASSERT_TRUE(deliverUntil(loop, [&] { return seen.finals == 1; }));
  ASSERT_TRUE(seen.body.has_value()) << (seen.error ? seen.error->text : "");
  EXPECT_EQ(*seen.body, bytesOf("ok=1"));

  auto requests = plain->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
  // Fields keep the order given. The joining `&` and `=` stay bare while those inside a value are
  // escaped; a space becomes `%20`, not `+`, and `é` becomes the two bytes of its UTF-8 form,
  // `%C3%A9`.
  EXPECT_EQ(requests[0].body, "id1=null&kar1=0%2C4%2C2&grade1=grd06&x%20y=a%26b%3Dc%2F%C3%A9");
}

TEST_F(NetworkTest, FormPostFailuresTellTheirKind) {
  auto plain = TestServer::http();
  plain->route("/sendkarnameh.php", Route::withStatus(500));
  auto stranger = strangerServer();
  std::string refused = refusedUrl();

  struct Case {
    std::string url;
    TransferErrorKind kind;
  };
  std::vector<Case> cases = {{refused + "sendkarnameh.php", TransferErrorKind::Io},
                             {stranger->url("/sendkarnameh.php"), TransferErrorKind::Security},
                             {plain->url("/sendkarnameh.php"), TransferErrorKind::HttpStatus},
                             {"gopher://127.0.0.1/", TransferErrorKind::Other}};
  std::vector<Recorder> seen(cases.size());
  std::vector<std::unique_ptr<Transfer>> posts;
  for (std::size_t i = 0; i < cases.size(); ++i)
    posts.push_back(network->post(cases[i].url, {{"id1", "7"}}, seen[i].handlers()));
  // The count falls to 0 once all four posts have ended, whichever way, so one that ended without
  // an error shows up in the checks below with its URL instead of as a timeout here.
  ASSERT_TRUE(deliverUntil(loop, [&] { return loop.workInFlight() == 0; }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(seen[i].error.has_value()) << cases[i].url;
    EXPECT_EQ(seen[i].error->kind, cases[i].kind) << cases[i].url << ": " << seen[i].error->text;
    EXPECT_FALSE(seen[i].body.has_value());
  }
}

}  // namespace
