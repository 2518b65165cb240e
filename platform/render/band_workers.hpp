#pragma once
// A few threads that share one job cut into bands of rows, for the drawing that costs the most
// per pixel. The threads start on the first run and sleep between runs. Whoever is free takes
// the next band, the caller too, so a thread that wakes late (the machine is busy) holds up
// the run by one band at most. run() returns once every band is done, so the job may use the
// caller's stack. One caller at a time.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class BandWorkers {
 public:
  // Threads besides the caller's: one fewer than the processors this process may run on, at
  // most 7.
  static int defaultThreads();

  explicit BandWorkers(int threads = defaultThreads());
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int threads() const { return threads_; }
  // Calls job(0) ... job(bands - 1), each once, on the calling thread and the workers, and
  // returns when all have returned.
  void run(int bands, const std::function<void(int band)>& job);

 private:
  void work();
  void take(const std::function<void(int)>& job, int bands);

  int threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // The run in progress; null between runs, so that a worker waking after it takes no part.
  const std::function<void(int)>* job_ = nullptr;
  int bands_ = 0;
  std::atomic<int> next_{0};
  unsigned generation_ = 0;
  int active_ = 0;  // workers inside the run in progress
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace platform
