#pragma once
// A grade6-server started in the test's process on a free port of 127.0.0.1, on a database of
// the kind the test is run for, with its log lines recorded.

#include <gtest/gtest.h>

#include <memory>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "server/report_server.hpp"
#include "tests/server/test_database.hpp"

namespace g6test {

class LogRecorder {
 public:
  void add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Whether a line holding `text` comes within `deadline`: the listener may close a
  // connection before it writes that connection's line.
  bool waitFor(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(5)) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (matching(text).empty()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The lines that hold `text`.
  std::vector<std::string> matching(const std::string& text) const {
    std::vector<std::string> found;
    for (const auto& line : lines())
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class ServerTest : public testing::TestWithParam<DatabaseKind> {
 protected:
  void SetUp() override {
    database = TestDatabase::make(GetParam());
    if (!database && TestDatabase::installed(GetParam())) FAIL() << TestDatabase::whyNot(GetParam());
    if (!database) GTEST_SKIP() << TestDatabase::whyNot(GetParam());
    options.port = 0;
    options.database = database->where();
    options.threads = 2;
  }
  void TearDown() override { server.reset(); }

  void startServer() {
    auto started = grade6::server::ReportServer::start(
        options, [this](const std::string& line) { log.add(line); });
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
  }
  int port() const { return server->port(); }

  // Runs one statement on the server's database and gives its rows.
  grade6::server::SqlRows query(const std::string& sql) {
    auto rows = server->database().with(
        [&](grade6::server::SqlConnection& connection) { return connection.run(sql); });
    EXPECT_TRUE(rows) << rows.error();
    return rows ? *rows : grade6::server::SqlRows{};
  }
  std::int64_t reports() { return query("SELECT COUNT(*) FROM reports").number(0, 0, -1); }

  std::unique_ptr<TestDatabase> database;
  grade6::server::ServerOptions options;
  std::unique_ptr<grade6::server::ReportServer> server;
  LogRecorder log;
};

}  // namespace g6test
