// The server killed with SIGKILL while clients post without pause: every post that was
// answered 200 is in the database when the server starts again.

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "tests/server/raw_http.hpp"
#include "tests/server/test_database.hpp"
#include "tests/support/child_process.hpp"
#include "server/database.hpp"

namespace g6test {
namespace {

// The server runs as a child process here, because a SIGKILL to a server inside the test would
// take the test with it.
class NothingLostTest : public testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    database = TestDatabase::make(GetParam());
    // A database that is installed but can't be made is a failure, and only one that isn't
    // installed is a skip. This check has to come first, or a broken setup would pass as skipped.
    if (!database && TestDatabase::installed(GetParam())) FAIL() << TestDatabase::whyNot(GetParam());
    if (!database) GTEST_SKIP() << TestDatabase::whyNot(GetParam());
  }

  // The server as a process of its own, and the port it took.
  std::pair<std::unique_ptr<ChildProcess>, int> startServer() {
    // Port 0 lets the system choose a free port, so runs side by side don't collide. The test
    // needs hundreds of posts a minute from one address, which a limit on posts would answer with
    // 429.
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{
        G6_SERVER, "--listen", "127.0.0.1:0", "--database", database->where(), "--posts-per-minute", "0"});
    EXPECT_TRUE(child->waitFor(ChildProcess::Stream::Error, ", database ", std::chrono::seconds(30)))
        << child->text(ChildProcess::Stream::Error);
    std::smatch match;
    // The output is copied once and searched once, so the port must already be printed when the
    // awaited text appears. The copy also has to outlive the match, which points into it.
    const std::string text = child->text(ChildProcess::Stream::Error);
    static const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    EXPECT_TRUE(std::regex_search(text, match, listening)) << text;
    // If no port was found this gives 0, and the caller's ASSERT_GT stops the test.
    return {std::move(child), match.empty() ? 0 : std::stoi(match[1])};
  }

  // It lives as long as the test, so the second server opens the same data the first one left.
  std::unique_ptr<TestDatabase> database;
};

TEST_P(NothingLostTest, EveryPostAnswered200SurvivesASigkill) {
  auto [server, port] = startServer();
  ASSERT_GT(port, 0);
  std::mutex mutex;
  // Holds the ids whose 200 a client has read. The four clients and the waiting loop share it
  // under the mutex until the clients are joined.
  std::set<std::string> answered;
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 4; ++c)
    clients.emplace_back([&, c] {
      for (int n = 0; !stop && n < 100000; ++n) {
        // The client's number and its own count make each id unique, such as c2-17, so a stored id
        // with a count of 2 would be one post kept twice.
        const std::string id = "c" + std::to_string(c) + "-" + std::to_string(n);
        ++sent;
        RawAnswer answer = exchange(port, requestText("POST", "/sendkarnameh.php",
                                                      "application/x-www-form-urlencoded",
                                                      reportPost(id, values(92))),
                                    std::chrono::seconds(5));
        // A post cut short by the kill may or may not be stored. It never gets into the set, so
        // either outcome is accepted.
        if (answer.status == 200) {
          std::lock_guard lock(mutex);
          answered.insert(id);
        }
        if (answer.status == 0) break;  // the server is gone
      }
    });
  // Kill it in the middle of the stream, once a fair number are in.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The loop ends at 300 answers or after 20 seconds, so a server that stops answering can't hang
  // the test.
  while (std::chrono::steady_clock::now() < until) {
    {
      // The inner block frees the mutex before the sleep; held through it, the lock would stall
      // the clients.
      std::lock_guard lock(mutex);
      if (answered.size() >= 300) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // SIGKILL can't be caught, so the server gets no chance to flush or close anything. It comes
  // before stop is set, so that the clients are still posting when it lands.
  server->kill(SIGKILL);
  server->wait();
  stop = true;
  // After the joins no other thread touches the set, so it is read without the mutex from here on.
  for (auto& client : clients) client.join();
  ASSERT_GE(answered.size(), 300u);

  // Started again on the same database: each answered post is there, once.
  auto [again, port2] = startServer();
  ASSERT_GT(port2, 0);
  // The test reads the tables over a connection of its own, not through the server's pages.
  auto opened = grade6::server::Database::open(database->where(), 1);
  ASSERT_TRUE(opened) << opened.error();
  auto rows = (*opened)->with([](grade6::server::SqlConnection& c) {
    return c.run("SELECT pupil_id, COUNT(*) FROM reports GROUP BY pupil_id");
  });
  ASSERT_TRUE(rows) << rows.error();
  std::set<std::string> stored;
  for (std::size_t r = 0; r < rows->rows.size(); ++r) {
    EXPECT_EQ(rows->number(r, 1), 1) << *rows->at(r, 0);
    stored.insert(rows->at(r, 0).value_or(""));
  }
  // Only answered ids missing from the database count as lost. More stored than answered is fine,
  // as a row can be written just before its answer is cut off.
  std::vector<std::string> lost;
  for (const std::string& id : answered)
    if (!stored.count(id)) lost.push_back(id);
  EXPECT_THAT(lost, testing::IsEmpty()) << answered.size() << " answered, " << stored.size() << " stored";
  // The restarted server must take new posts too, not just keep the old ones. This comes after the
  // count, so it doesn't disturb it.
  EXPECT_EQ(g6test::exchange(port2, requestText("POST", "/sendkarnameh.php", "application/x-www-form-urlencoded",
                                        reportPost("after", values(92))))
                .status,
            200);
}

INSTANTIATE_TEST_SUITE_P(Databases, NothingLostTest,
                         testing::Values(DatabaseKind::Sqlite, DatabaseKind::Postgresql),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace g6test
