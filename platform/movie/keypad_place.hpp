#pragma once
// Where the keypad of a number field stands in its module: at its usual place (`usual`, its
// top-left corner at full size) when that covers none of the boxes to keep clear, and otherwise
// at the nearest place within the module that covers none, at full size if it can, smaller (down
// to `smallestScale`) if it must. Where no place is free even at its smallest, it stays at its
// usual place.

#include <vector>

#include "platform/display/geometry.hpp"

namespace platform {

struct KeypadSpot {
  double x = 0, y = 0;  // the top-left corner
  double scale = 1;
  bool free = true;  // it covers none of the boxes
};

// A keypad of `width` x `height` at scale 1, within `room`, `gap` clear of every box.
KeypadSpot placeKeypad(const Rect& room, double width, double height, Point usual,
                       double largestScale, double smallestScale, const std::vector<Rect>& clear,
                       double gap);

}  // namespace platform
