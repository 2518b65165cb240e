#pragma once
// Report posts on their way to the disk. Each post waits here until the transaction that holds
// it has committed; a committer thread takes every post waiting at that moment into one
// transaction, so that many concurrent posts share one sync of the disk. Only then is each
// post's `done` called (on the committer thread), with the commit's outcome. On PostgreSQL
// several committers run at once, each with its own connection, so that one transaction's
// sync overlaps the next one's inserts (the server groups their syncs); SQLite has one writer.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/database.hpp"
#include "server/report_store.hpp"

namespace grade6::server {

class ReportQueue {
 public:
  using Done = std::function<void(const Status&)>;

  // Posts beyond `capacity` waiting at once are refused at once (the disk is behind).
  explicit ReportQueue(Database& database, std::size_t capacity = 10000);
  static constexpr std::size_t kPostgresqlCommitters = 4;
  // Commits what is waiting, then stops.
  ~ReportQueue();
  ReportQueue(const ReportQueue&) = delete;
  ReportQueue& operator=(const ReportQueue&) = delete;

  // False, without calling `done`, when the queue is full.
  bool add(ReceivedReport report, Done done);

 private:
  void commitLoop();

  Database& database_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<std::pair<ReceivedReport, Done>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> committers_;
};

}  // namespace grade6::server
