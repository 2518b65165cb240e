#pragma once
// Internal to platform/net: the bounded hand-over of a streamed body from the network thread to
// the transfer's body thread. The network thread pushes what arrives and pauses the transfer
// when the pipe is full; the body thread takes pieces in order and asks for the transfer to go
// on once half is drained. So a body never waits in memory beyond kMaxBytes, however slow the
// body thread's work is. The body thread may refuse the rest: the next push fails.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/net/request.hpp"

namespace platform {

class BodyPipe {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;
  enum class Push { Taken, Full, Refused };

  // `resume` is called on the body thread when a paused transfer may go on.
  explicit BodyPipe(std::function<void()> resume) : resume_(std::move(resume)) {}

  // Network thread.
  Push push(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (refused_ || closed_) return Push::Refused;
    if (bytes_ > 0 && bytes_ + bytes.size() > kMaxBytes) {
      paused_ = true;
      return Push::Full;
    }
    pieces_.emplace_back(bytes.begin(), bytes.end());
    bytes_ += bytes.size();
    changed_.notify_all();
    return Push::Taken;
  }
  // Before the first push: the answer's head.
  void begin(ResponseHead head) {
    std::lock_guard lock(mutex_);
    head_ = std::move(head);
  }
  void end(RequestOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
    changed_.notify_all();
  }

  // Body thread: the next piece, or nothing once the body has ended (outcome() says how) or
  // the pipe was closed.
  std::optional<Bytes> take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pieces_.empty() || outcome_ || closed_; });
    if (closed_ || pieces_.empty()) return std::nullopt;
    Bytes piece = std::move(pieces_.front());
    pieces_.pop_front();
    bytes_ -= piece.size();
    const bool goOn = paused_ && bytes_ <= kMaxBytes / 2;
    if (goOn) paused_ = false;
    lock.unlock();
    if (goOn) resume_();
    return piece;
  }
  // The head, once the first piece has been taken.
  std::optional<ResponseHead> head() {
    std::lock_guard lock(mutex_);
    return head_;
  }
  void refuse() {
    std::lock_guard lock(mutex_);
    refused_ = true;
    pieces_.clear();
    bytes_ = 0;
  }
  // The body thread waits for the outcome once it has refused.
  std::optional<RequestOutcome> outcome() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return outcome_ || closed_; });
    return outcome_;
  }

  // Loop thread, when the transfer is dropped: the body thread stops waiting.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  std::function<void()> resume_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Bytes> pieces_;
  std::size_t bytes_ = 0;
  bool paused_ = false;
  bool refused_ = false;
  bool closed_ = false;
  std::optional<RequestOutcome> outcome_;
  std::optional<ResponseHead> head_;
};

}  // namespace platform
