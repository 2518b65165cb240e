/*
 * Runs timers, timeouts, frame ticks and posted actions one at a time. run() on the real clock and
 * advance() on the manual one both go through deliverNextDueBy(), which picks the earliest due
 * event. Timers and timeouts draw their numbers from one counter, seq_, which settles ties between
 * them. Only the posted queue is guarded by a mutex; the other state belongs to the loop's thread.
 */
#include "platform/loop/event_loop.hpp"

#include <algorithm>
#include <cassert>
#include <thread>
#include <utility>

namespace platform {

namespace {
constexpr Micros kSecond = 1'000'000;
}

Timer::Timer(EventLoop& loop, Micros period, std::function<void()> onTick)
    : loop_(loop),
      period_(period),
      onTick_(std::make_shared<const std::function<void()>>(std::move(onTick))) {
  // With a period of zero, due_ would never move on after a tick and the timer would hold off
  // every later event.
  assert(period_ > 0);
}

// The loop keeps a bare pointer to a running timer, so it must be removed here, while the loop
// still exists.
Timer::~Timer() {
  stop();
}

// On a running timer this begins the period anew and takes a new place in the order, without
// registering it twice.
void Timer::start() {
  due_ = loop_.now() + period_;
  seq_ = ++loop_.seq_;
  if (!running_) loop_.registerTimer(this);
  running_ = true;
}

void Timer::stop() {
  if (running_) loop_.unregisterTimer(this);
  running_ = false;
}

EventLoop::EventLoop(Clock& clock)
    : clock_(clock), manual_(dynamic_cast<ManualClock*>(&clock)), frameOrigin_(clock.now()) {}

void EventLoop::registerTimer(Timer* timer) {
  timers_.push_back(timer);
}

void EventLoop::unregisterTimer(Timer* timer) {
  std::erase(timers_, timer);
}

EventLoop::TimeoutId EventLoop::setTimeout(Micros delay, std::function<void()> action) {
  TimeoutId id = ++seq_;
  // Set from a timeout while frameCount_ is 7, a timeout with no delay gets 8 and is held until
  // deliverFrame() raises the count; 0 holds nothing back.
  std::uint64_t afterFrame = inTimeout_ && delay <= 0 ? frameCount_ + 1 : 0;
  timeouts_.emplace(id, Timeout{now() + std::max<Micros>(delay, 0), std::move(action), afterFrame});
  return id;
}

void EventLoop::clearTimeout(TimeoutId id) {
  timeouts_.erase(id);
}

std::optional<Micros> EventLoop::nextTimerDue() const {
  std::optional<Micros> due = nextTimeoutDue();
  for (const Timer* timer : timers_)
    if (!due || timer->due_ < *due) due = timer->due_;
  return due;
}

std::optional<Micros> EventLoop::nextTimeoutDue() const {
  std::optional<Micros> due;
  for (const auto& [id, timeout] : timeouts_) {
    // Reporting a held timeout's own due time, often already past, would leave run() no time to
    // sleep, and it would spin until the tick.
    Micros at =
        timeout.afterFrame > frameCount_ ? std::max(timeout.due, nextFrameDue()) : timeout.due;
    if (!due || at < *due) due = at;
  }
  return due;
}

void EventLoop::post(std::function<void()> action) {
  {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(action));
  }
  postArrived_.notify_one();
}

int EventLoop::deliverPosted() {
  int ran = 0;
  for (;;) {
    std::function<void()> action;
    {
      // The lock covers only the removal: an action may itself call post(), which needs this
      // mutex. What it posts runs in the same pass.
      std::lock_guard lock(postMutex_);
      if (posted_.empty()) break;
      action = std::move(posted_.front());
      posted_.pop_front();
    }
    action();
    finishEvent();
    ++ran;
  }
  return ran;
}

bool EventLoop::waitForPost(std::chrono::milliseconds timeout) {
  std::unique_lock lock(postMutex_);
  return postArrived_.wait_for(lock, timeout, [this] { return !posted_.empty(); });
}

Micros EventLoop::framePeriod() {
  return kSecond / kFrameRate;
}

Micros EventLoop::nextFrameDue() const {
  // Multiplying before dividing keeps rounding from adding up: from origin 0 the third tick is due
  // at 100000, where three frame periods give 99999.
  return frameOrigin_ + static_cast<Micros>((frameCount_ + 1) * kSecond / kFrameRate);
}

void EventLoop::finishEvent() {
  if (afterEvent_) afterEvent_();
}

void EventLoop::deliverFrame() {
  ++frameCount_;
  frameTicked_.emit();
  finishEvent();
}

// Delivers the earliest event due at or before `target`: timers and timeouts before a frame
// tick due at the same moment, and among timers and timeouts the one scheduled first. A timeout
// waiting for the next frame tick is not a candidate until that tick has run.
bool EventLoop::deliverNextDueBy(Micros target) {
  Micros frameDue = nextFrameDue();
  Timer* timer = nullptr;
  TimeoutId timeoutId = 0;  // 0: none; ids start at 1
  Micros due = frameDue;
  // The largest number lets a timer or timeout due together with the frame win the tie.
  std::uint64_t bestSeq = UINT64_MAX;
  for (const auto& [id, timeout] : timeouts_) {
    if (timeout.afterFrame > frameCount_) continue;
    if (timeout.due < due || (timeout.due == due && id < bestSeq)) {
      due = timeout.due;
      bestSeq = id;
      timeoutId = id;
      timer = nullptr;
    }
  }
  for (Timer* candidate : timers_) {
    if (candidate->due_ < due || (candidate->due_ == due && candidate->seq_ < bestSeq)) {
      due = candidate->due_;
      bestSeq = candidate->seq_;
      timer = candidate;
      timeoutId = 0;
    }
  }
  if (due > target) return false;
  if (manual_ && due > manual_->now()) manual_->set(due);

  if (timer) {
    // Counted from the due time, not from now(), so late ticks do not shift later ones. It must
    // precede the handler, which may restart or destroy the timer.
    timer->due_ += timer->period_;
    auto onTick = timer->onTick_;  // `timer` may be gone once its handler returns
    (*onTick)();
    finishEvent();
  } else if (timeoutId != 0) {
    // Taken out of the map first, so the action can clear its own id without destroying itself
    // while it runs.
    auto node = timeouts_.extract(timeoutId);
    bool outer = std::exchange(inTimeout_, true);
    node.mapped().action();
    inTimeout_ = outer;
    finishEvent();
  } else {
    deliverPosted();
    deliverFrame();
  }
  return true;
}

void EventLoop::deliverUntil(Micros target) {
  while (!quitRequested_ && deliverNextDueBy(target)) {
  }
}

void EventLoop::advance(Micros span) {
  assert(manual_ && "advance() needs the manual clock");
  Micros target = manual_->now() + span;
  deliverUntil(target);
  // Events move the clock only to their due times; this covers the rest of the span.
  if (!quitRequested_ && manual_->now() < target) manual_->set(target);
}

void EventLoop::advanceOneFrame() {
  assert(manual_ && "advanceOneFrame() needs the manual clock");
  Micros target = nextFrameDue();
  deliverUntil(target);
}

int EventLoop::run() {
  assert(!manual_ && "run() needs the real clock");
  while (!quitRequested_) {
    deliverPosted();
    if (quitRequested_) break;
    Micros now = clock_.now();
    dropMissedFrames(now);
    if (deliverNextDueBy(now)) continue;
    Micros next = nextFrameDue();
    if (auto timerDue = nextTimerDue(); timerDue && *timerDue < next) next = *timerDue;
    auto wait = std::chrono::microseconds(std::max<Micros>(next - now, 0));
    std::unique_lock lock(postMutex_);
    // The check under the lock catches a post that arrived after deliverPosted() above, so its
    // wakeup is not missed.
    postArrived_.wait_for(lock, wait, [this] { return !posted_.empty(); });
  }
  return exitCode_;
}

void EventLoop::dropMissedFrames(Micros now) {
  if (now - nextFrameDue() <= framePeriod()) return;
  // Puts the next tick at now + framePeriod(): due at 100000 with now at 200000, the origin moves
  // by 133333 and the tick to 233333. frameCount_ stays as it is.
  frameOrigin_ += now + framePeriod() - nextFrameDue();
}

void EventLoop::quit(int exitCode) {
  // The first call fixes the exit code; later ones change nothing.
  if (!quitRequested_) exitCode_ = exitCode;
  quitRequested_ = true;
}

}  // namespace platform
