#pragma once
// At most so many posts a minute per address: each address has a bucket of that many posts,
// filled again evenly over a minute. The table of addresses is bounded: past its size, the
// addresses whose buckets are full again are forgotten, and past that the oldest.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace grade6::server {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  // 0 posts a minute: no limit.
  explicit RateLimit(double perMinute, std::size_t addresses = 100000);

  // Whether the address may post now; counts the post when it may.
  bool allow(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  void forget(Clock::time_point now);

  const double perMinute_;
  const std::size_t addresses_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace grade6::server
