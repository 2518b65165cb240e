#include "platform/render/band_workers.hpp"

#include <algorithm>

#include "platform/usable_cores.hpp"

namespace platform {

int BandWorkers::defaultThreads() {
  constexpr int kMaxThreads = 7;
  return std::clamp(static_cast<int>(usableCores()) - 1, 0, kMaxThreads);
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

void BandWorkers::run(int bands, const std::function<void(int)>& job) {
  if (threads_ == 0) {
    for (int band = 0; band < bands; ++band) job(band);
    return;
  }
  if (workers_.empty())
    for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    bands_ = bands;
    next_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  take(job, bands);
  // Every band is taken now; those a worker took are done once no worker is inside the run.
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return active_ == 0; });
  job_ = nullptr;
}

void BandWorkers::take(const std::function<void(int)>& job, int bands) {
  for (int band; (band = next_.fetch_add(1)) < bands;) job(band);
}

void BandWorkers::work() {
  unsigned seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    if (!job_) continue;
    const std::function<void(int)>& job = *job_;
    const int bands = bands_;
    ++active_;
    lock.unlock();
    take(job, bands);
    lock.lock();
    if (--active_ == 0) done_.notify_one();
  }
}

}  // namespace platform
