#pragma once
// App time in microseconds since the loop started. The real clock follows the steady clock;
// the manual clock moves only when the headless driver or a test advances it.

#include <chrono>
#include <cstdint>

namespace platform {

using Micros = std::int64_t;

inline constexpr Micros millis(double ms) {
  return static_cast<Micros>(ms * 1000.0);
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Micros now() const = 0;
  virtual bool isManual() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  Micros now() const override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
  }
  bool isManual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
};

class ManualClock final : public Clock {
 public:
  Micros now() const override { return now_; }
  bool isManual() const override { return true; }
  void set(Micros t) { now_ = t; }

 private:
  Micros now_ = 0;
};

}  // namespace platform
