#pragma once
// A few threads that share one job cut into bands of rows, for the drawing that costs the most
// per pixel. The threads start on the first run and wait between runs; run() returns once every
// band is done, so the job may use the caller's stack. One caller at a time.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class BandWorkers {
 public:
  // Threads besides the caller's; by default one fewer than the processors this process may
  // run on, at most 7.
  static int defaultThreads();

  explicit BandWorkers(int threads = defaultThreads());
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int bands() const { return threads_ + 1; }
  // Calls job(0) ... job(bands() - 1), band 0 on the calling thread, the others at once on the
  // workers, and returns when all have returned.
  void run(const std::function<void(int band)>& job);

 private:
  void work(int band);

  int threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* job_ = nullptr;
  unsigned generation_ = 0;
  int pending_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace platform
