#pragma once
// Where the keypad of a number field stands in its module. It never covers a box it must keep
// clear of (`hard`: the field, what the app shows over the module), and it would rather cover
// none of the others (`soft`: the script's labels). At its usual place (`usual`, its top-left
// corner at full size) when that covers none of either; otherwise at the nearest place within the
// module that covers none, at full size if it can, smaller (down to `smallestScale`) if it must;
// where there is no such place, at its smallest where it covers the least of the soft boxes; and
// where even that covers a hard one, at its usual place.

#include <vector>

#include "platform/display/geometry.hpp"

namespace platform {

struct KeypadSpot {
  double x = 0, y = 0;  // the top-left corner
  double scale = 1;
  bool free = true;  // it covers none of the boxes
};

// A keypad of `width` x `height` at scale 1, within `room`, `gap` clear of the boxes it keeps
// clear of.
KeypadSpot placeKeypad(const Rect& room, double width, double height, Point usual,
                       double largestScale, double smallestScale, const std::vector<Rect>& hard,
                       const std::vector<Rect>& soft, double gap);

}  // namespace platform
