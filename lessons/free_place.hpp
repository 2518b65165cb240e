#pragma once
// Where a box of a given shape goes among boxes already taken: as large as it may be where it
// covers none of them, centred in the room it has there; and where no such place is large
// enough, at its smallest where it covers least of them.

#include <vector>

#include "platform/display/geometry.hpp"

namespace grade6 {

struct Placement {
  double scale = 1;
  double x = 0, y = 0;  // the top-left corner
  bool free = true;     // it covers none of the taken boxes
};

struct PlaceLimits {
  double maxScale = 1;
  double minScale = 1;  // a free place only this large or larger counts
  double gap = 0;       // kept between the placed box and every taken one
};

// A box of `width` x `height` units, scaled, within `area`. A box without a size goes to the
// area's corner. Its cost grows as the cube of the number of taken boxes (a few hundred at most:
// what one screen shows).
Placement freePlace(const platform::Rect& area, double width, double height,
                    const std::vector<platform::Rect>& taken, const PlaceLimits& limits);

}  // namespace grade6
