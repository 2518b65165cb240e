#include "platform/movie/keypad_place.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

namespace {

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

bool coversNone(const Rect& spot, const std::vector<Rect>& clear, double gap) {
  const Rect wide{spot.x - gap, spot.y - gap, spot.width + 2 * gap, spot.height + 2 * gap};
  return std::none_of(clear.begin(), clear.end(), [&](const Rect& box) {
    return !box.empty() && overlaps(wide, box);
  });
}

// The free corner nearest to `usual` for a box of w x h. A free place, slid left and then up as
// far as it stays free, comes to rest against the room's edge or a box's, so those edges are the
// only corners to try.
std::optional<Point> nearestFree(const Rect& room, double w, double h, Point usual,
                                 const std::vector<Rect>& clear, double gap) {
  std::vector<double> xs{usual.x, room.x, room.x + room.width - w};
  std::vector<double> ys{usual.y, room.y, room.y + room.height - h};
  for (const Rect& box : clear) {
    xs.push_back(box.x + box.width + gap);
    xs.push_back(box.x - gap - w);
    ys.push_back(box.y + box.height + gap);
    ys.push_back(box.y - gap - h);
  }
  std::optional<Point> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (double x : xs) {
    if (x < room.x || x + w > room.x + room.width) continue;
    for (double y : ys) {
      if (y < room.y || y + h > room.y + room.height) continue;
      const double distance = std::hypot(x - usual.x, y - usual.y);
      if (distance >= bestDistance || !coversNone({x, y, w, h}, clear, gap)) continue;
      best = Point{x, y};
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

KeypadSpot placeKeypad(const Rect& room, double width, double height, Point usual,
                       double largestScale, double smallestScale, const std::vector<Rect>& clear,
                       double gap) {
  smallestScale = std::min(smallestScale, largestScale);
  // Ten steps from the largest to the smallest: a few units of size make no difference to a
  // pupil, and the candidates stay few.
  constexpr int kSteps = 10;
  for (int step = 0; step <= kSteps; ++step) {
    const double scale = largestScale - (largestScale - smallestScale) * step / kSteps;
    const double w = width * scale, h = height * scale;
    // Shrunk about the usual place's centre, so that a smaller keypad still leans that way.
    const Point centred{usual.x + (width * largestScale - w) / 2,
                        usual.y + (height * largestScale - h) / 2};
    if (auto at = nearestFree(room, w, h, centred, clear, gap)) return {at->x, at->y, scale, true};
    if (smallestScale == largestScale) break;
  }
  return {usual.x, usual.y, largestScale, false};
}

}  // namespace platform
