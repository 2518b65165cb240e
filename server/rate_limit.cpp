/*
 * Charges each allowed post one token from its address's bucket, topping the bucket up from the
 * time passed since its last use instead of by a timer. One mutex guards the whole table, and
 * `forget` relies on `allow` already holding it.
 */
#include "server/rate_limit.hpp"

#include <algorithm>

namespace grade6::server {

RateLimit::RateLimit(double perMinute, std::size_t addresses)
    : perMinute_(perMinute), addresses_(std::max<std::size_t>(addresses, 1)) {}

bool RateLimit::allow(const std::string& address, Clock::time_point now) {
  if (perMinute_ <= 0) return true;
  std::lock_guard lock(mutex_);
  auto found = buckets_.find(address);
  if (found == buckets_.end()) {
    if (buckets_.size() >= addresses_) forget(now);
    found = buckets_.emplace(address, Bucket{perMinute_, now}).first;
  }
  Bucket& bucket = found->second;
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now - bucket.updated).count();
  // At 120 a minute, half a second earns one token.
  bucket.tokens = std::min(perMinute_, bucket.tokens + std::max(minutes, 0.0) * perMinute_);
  // Never moves back: a thread that read `now` before waiting for the lock would otherwise let the
  // same time be credited twice.
  bucket.updated = std::max(bucket.updated, now);
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

void RateLimit::forget(Clock::time_point now) {
  const auto refilled = std::chrono::duration_cast<Clock::duration>(std::chrono::minutes(1));
  std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.updated >= refilled; });
  if (buckets_.size() < addresses_) return;
  auto oldest = std::min_element(buckets_.begin(), buckets_.end(), [](const auto& a, const auto& b) {
    return a.second.updated < b.second.updated;
  });
  buckets_.erase(oldest);
}

}  // namespace grade6::server
