/*
 * Hands posts from the callers' threads to the committers through one deque, each report paired
 * with its callback. mutex_ guards the deque and the stop flag, but is not held during a
 * transaction, so `add` need not wait for the disk.
 */
#include "server/report_queue.hpp"

#include <vector>

namespace grade6::server {

namespace {
constexpr std::size_t kMaxBatch = 500;
}

ReportQueue::ReportQueue(Database& database, std::size_t capacity)
    : database_(database), capacity_(capacity) {
  const std::size_t count = database.kind() == SqlKind::Postgresql ? kPostgresqlCommitters : 1;
  // Threads start using the mutex, condition and deque at once; these are declared before
  // committers_ and so already exist.
  for (std::size_t i = 0; i < count; ++i) committers_.emplace_back([this] { commitLoop(); });
}

ReportQueue::~ReportQueue() {
  {
    // Set under the mutex, so a committer about to sleep cannot miss the wake-up.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  waiting_.notify_all();
  for (auto& committer : committers_) committer.join();
}

bool ReportQueue::add(ReceivedReport report, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= capacity_) return false;
    queue_.emplace_back(std::move(report), std::move(done));
  }
  waiting_.notify_one();
  return true;
}

void ReportQueue::commitLoop() {
  std::vector<ReceivedReport> reports;
  std::vector<Done> dones;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      waiting_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Empty here means stopping; otherwise the loop goes on until the queue is drained.
      if (queue_.empty()) return;
      while (!queue_.empty() && reports.size() < kMaxBatch) {
        reports.push_back(std::move(queue_.front().first));
        dones.push_back(std::move(queue_.front().second));
        queue_.pop_front();
      }
    }
    Status committed = database_.with([&](SqlConnection& connection) {
      return inTransaction(connection, [&] { return insertReports(connection, reports); });
    });
    for (Done& done : dones) done(committed);
    reports.clear();
    dones.clear();
  }
}

}  // namespace grade6::server
