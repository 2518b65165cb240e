#pragma once
// Waiting in real time for completions that worker threads post to the loop, as a test on the
// manual clock needs to. Every wait has a deadline so that a failing test cannot hang.

#include <algorithm>
#include <chrono>
#include <functional>

#include "platform/loop/event_loop.hpp"

namespace g6test {

inline constexpr std::chrono::milliseconds kEventDeadline{20'000};

// Delivers posted completions until `done()` holds or `deadline` has passed; returns done().
inline bool deliverUntil(platform::EventLoop& loop, const std::function<bool()>& done,
                         std::chrono::milliseconds deadline = kEventDeadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  loop.deliverPosted();
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    loop.waitForPost(std::min(left, std::chrono::milliseconds(50)));
    loop.deliverPosted();
  }
  return true;
}

// Delivers completions until no transfer or probe is in flight.
inline bool deliverUntilQuiet(platform::EventLoop& loop,
                              std::chrono::milliseconds deadline = kEventDeadline) {
  return deliverUntil(
      loop, [&] { return loop.workInFlight() == 0; }, deadline);
}

// Delivers whatever arrives during `span` of real time.
inline void deliverFor(platform::EventLoop& loop, std::chrono::milliseconds span) {
  auto end = std::chrono::steady_clock::now() + span;
  deliverUntil(
      loop, [&] { return std::chrono::steady_clock::now() >= end; }, span * 2);
}

}  // namespace g6test
