#pragma once
// The one event loop of the app. Everything that reaches app code arrives here, on the loop's
// thread, one event at a time: frame ticks (30 per second, to every subscriber, whether the
// screen timeline plays or holds), repeating timers, one-shot timeouts and completions posted
// by worker threads. Each event runs to its end before the next.
//
// On the real clock run() sleeps until the next event is due or a post arrives. A loop that was
// busy for longer than a frame does not catch up with a burst of ticks: the ticks it missed are
// dropped and the next one comes a frame after it is free again. On the manual clock nothing
// happens until advance() moves app time, and every tick is delivered; before each frame it
// delivers the completions that have arrived, without waiting for any.
//
// A timeout that a timeout sets with no delay waits for the next frame tick: a chain of them
// that keeps re-arming itself runs one link a frame, with frames, input and completions between
// its links, instead of holding app time still. Set from a frame tick, a completion or a timer,
// a timeout with no delay still runs before the next frame.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/loop/clock.hpp"
#include "platform/loop/signal.hpp"

namespace platform {

class EventLoop;

// A repeating timer. Starting it begins a full period; the first tick comes one period later.
// Owned by whoever created it; destroying it stops it, also from inside its own tick.
class Timer {
 public:
  Timer(EventLoop& loop, Micros period, std::function<void()> onTick);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void start();
  void stop();
  bool running() const { return running_; }
  Micros period() const { return period_; }

 private:
  friend class EventLoop;
  EventLoop& loop_;
  Micros period_;
  // Shared so that a tick runs on its own reference: the handler may destroy the timer.
  std::shared_ptr<const std::function<void()>> onTick_;
  bool running_ = false;
  Micros due_ = 0;
  std::uint64_t seq_ = 0;
};

class EventLoop {
 public:
  static constexpr int kFrameRate = 30;
  using TimeoutId = std::uint64_t;

  explicit EventLoop(Clock& clock);
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Clock& clock() { return clock_; }
  Micros now() const { return clock_.now(); }

  // Frame ticks; subscriptions keyed by handler name.
  Signal<>& frameTicked() { return frameTicked_; }
  std::uint64_t frameCount() const { return frameCount_; }

  TimeoutId setTimeout(Micros delay, std::function<void()> action);
  void clearTimeout(TimeoutId id);
  // Earliest due time of a pending timeout or running timer, if any. A timeout waiting for the
  // next frame tick counts as due no earlier than that tick.
  std::optional<Micros> nextTimerDue() const;
  // Earliest due time of a pending one-shot timeout, if any, counted the same way.
  std::optional<Micros> nextTimeoutDue() const;

  // Thread-safe: runs `action` on the loop's thread as its own event.
  void post(std::function<void()> action);
  // Runs every completion posted so far. Returns how many ran.
  int deliverPosted();
  // Blocks (real time) until a post is waiting or `timeout` has passed; true if one is waiting.
  bool waitForPost(std::chrono::milliseconds timeout);

  // Work in flight (transfers, probes, picture loads), counted by the platform pieces that start
  // it, so the headless driver can wait until nothing is under way.
  void workStarted() { ++inFlight_; }
  void workFinished() { --inFlight_; }
  int workInFlight() const { return inFlight_; }

  // Runs after every event: the display tree drops what was taken off the display here.
  void setAfterEvent(std::function<void()> hook) { afterEvent_ = std::move(hook); }

  // Manual clock only: moves app time forward by `span`, delivering everything due in order.
  void advance(Micros span);
  // Manual clock only: advances to the next frame tick and delivers it (and what is due before).
  void advanceOneFrame();
  Micros nextFrameDue() const;
  static Micros framePeriod();

  // Real clock only: runs until quit().
  int run();
  void quit(int exitCode);
  bool quitting() const { return quitRequested_; }
  int exitCode() const { return exitCode_; }

 private:
  friend class Timer;
  struct Timeout {
    Micros due;
    std::function<void()> action;
    // It runs only once frameCount_ has reached this: 0, or the tick after the one under way
    // when a timeout set it with no delay.
    std::uint64_t afterFrame = 0;
  };

  void deliverUntil(Micros target);
  bool deliverNextDueBy(Micros target);
  void deliverFrame();
  // Real clock: moves the frame origin so that a tick missed by more than a frame is not owed.
  void dropMissedFrames(Micros now);
  void finishEvent();
  void registerTimer(Timer* timer);
  void unregisterTimer(Timer* timer);

  Clock& clock_;
  ManualClock* manual_ = nullptr;
  Signal<> frameTicked_;
  std::uint64_t frameCount_ = 0;
  Micros frameOrigin_ = 0;
  std::uint64_t seq_ = 0;
  std::map<TimeoutId, Timeout> timeouts_;
  std::vector<Timer*> timers_;
  std::function<void()> afterEvent_;
  int inFlight_ = 0;
  bool inTimeout_ = false;
  bool quitRequested_ = false;
  int exitCode_ = 0;

  std::mutex postMutex_;
  std::condition_variable postArrived_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace platform
