#pragma once
// The swipe gesture of a pointer: a mostly horizontal move from press to release, either fast
// or, however slow, across a quarter of the stage.

#include <cmath>
#include <cstdint>

#include "platform/display/geometry.hpp"

namespace platform {

class Fling {
 public:
  static constexpr double kMinTravel = 80;          // stage units, horizontally
  static constexpr double kMaxSlant = 0.5;          // vertical travel per unit of horizontal
  static constexpr std::uint32_t kMaxMillis = 300;  // from press to release
  // A slower drag swipes when it crosses this share of the stage's width.
  static constexpr double kSlowDragShare = 0.25;

  void pressed(Point p, std::uint32_t millis) {
    start_ = p;
    startMillis_ = millis;
    down_ = true;
  }
  void cancel() { down_ = false; }

  // The swipe offset of the gesture the release ends: -1 for a fling towards the left (the
  // content follows the finger: the next item), 1 towards the right, 0 for no fling.
  int released(Point p, std::uint32_t millis, double stageWidth) {
    if (!down_) return 0;
    down_ = false;
    double dx = p.x - start_.x, dy = p.y - start_.y;
    const double travel =
        millis - startMillis_ > kMaxMillis ? stageWidth * kSlowDragShare : kMinTravel;
    if (!(std::fabs(dx) >= travel) || std::fabs(dy) > std::fabs(dx) * kMaxSlant) return 0;
    return dx < 0 ? -1 : 1;
  }

 private:
  Point start_{};
  std::uint32_t startMillis_ = 0;
  bool down_ = false;
};

}  // namespace platform
