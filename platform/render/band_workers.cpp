#include "platform/render/band_workers.hpp"

#include <sched.h>

#include <algorithm>

namespace platform {

int BandWorkers::defaultThreads() {
  constexpr int kMaxThreads = 7;
  cpu_set_t set;
  int cpus = sched_getaffinity(0, sizeof set, &set) == 0
                 ? CPU_COUNT(&set)
                 : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cpus - 1, 0, kMaxThreads);
}

BandWorkers::BandWorkers(int threads) : threads_(std::max(threads, 0)) {}

BandWorkers::~BandWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void BandWorkers::run(const std::function<void(int)>& job) {
  if (workers_.empty())
    for (int band = 1; band <= threads_; ++band)
      workers_.emplace_back([this, band] { work(band); });
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    pending_ = threads_;
    ++generation_;
  }
  wake_.notify_all();
  job(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
  job_ = nullptr;
}

void BandWorkers::work(int band) {
  unsigned seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    const std::function<void(int)>& job = *job_;
    lock.unlock();
    job(band);
    lock.lock();
    if (--pending_ == 0) done_.notify_one();
  }
}

}  // namespace platform
