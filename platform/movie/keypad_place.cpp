#include "platform/movie/keypad_place.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

namespace {

// The area `a` and `b` share, `gap` around `a` counted in.
double shared(const Rect& a, const Rect& b, double gap) {
  if (b.empty()) return 0;
  const double w = std::min(a.x + a.width + gap, b.x + b.width) - std::max(a.x - gap, b.x);
  const double h = std::min(a.y + a.height + gap, b.y + b.height) - std::max(a.y - gap, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

double covered(const Rect& spot, const std::vector<Rect>& boxes, double gap) {
  double area = 0;
  for (const Rect& box : boxes) area += shared(spot, box, gap);
  return area;
}

// The corners to try for a box of w x h. A free place, slid left and then up as far as it stays
// free, comes to rest against the room's edge or a box's, so those edges are the only ones.
void corners(const Rect& room, double w, double h, Point usual, const std::vector<Rect>& boxes,
             double gap, std::vector<double>& xs, std::vector<double>& ys) {
  xs.insert(xs.end(), {usual.x, room.x, room.x + room.width - w});
  ys.insert(ys.end(), {usual.y, room.y, room.y + room.height - h});
  for (const Rect& box : boxes) {
    xs.insert(xs.end(), {box.x + box.width + gap, box.x - gap - w});
    ys.insert(ys.end(), {box.y + box.height + gap, box.y - gap - h});
  }
}

// The place for a box of w x h that covers none of `hard` and the least of `soft` (none at all
// when `softFree`), nearest to `usual` among those that cover as little.
std::optional<Point> best(const Rect& room, double w, double h, Point usual,
                          const std::vector<Rect>& hard, const std::vector<Rect>& soft, double gap,
                          bool softFree) {
  std::vector<double> xs, ys;
  corners(room, w, h, usual, hard, gap, xs, ys);
  corners(room, w, h, usual, soft, gap, xs, ys);
  std::optional<Point> found;
  double leastCovered = std::numeric_limits<double>::infinity();
  double nearest = std::numeric_limits<double>::infinity();
  for (double x : xs) {
    if (x < room.x || x + w > room.x + room.width) continue;
    for (double y : ys) {
      if (y < room.y || y + h > room.y + room.height) continue;
      const Rect spot{x, y, w, h};
      if (covered(spot, hard, gap) > 0) continue;
      const double area = covered(spot, soft, gap);
      if (softFree && area > 0) continue;
      const double distance = std::hypot(x - usual.x, y - usual.y);
      if (area > leastCovered || (area == leastCovered && distance >= nearest)) continue;
      found = Point{x, y};
      leastCovered = area;
      nearest = distance;
    }
  }
  return found;
}

}  // namespace

KeypadSpot placeKeypad(const Rect& room, double width, double height, Point usual,
                       double largestScale, double smallestScale, const std::vector<Rect>& hard,
                       const std::vector<Rect>& soft, double gap) {
  smallestScale = std::min(smallestScale, largestScale);
  // Shrunk about the usual place's centre, so that a smaller keypad still leans that way.
  auto centred = [&](double scale) {
    return Point{usual.x + (width * largestScale - width * scale) / 2,
                 usual.y + (height * largestScale - height * scale) / 2};
  };
  // Ten steps from the largest to the smallest: a few units of size make no difference to a
  // pupil, and the places to try stay few.
  constexpr int kSteps = 10;
  for (int step = 0; step <= kSteps; ++step) {
    const double scale = largestScale - (largestScale - smallestScale) * step / kSteps;
    if (auto at = best(room, width * scale, height * scale, centred(scale), hard, soft, gap, true))
      return {at->x, at->y, scale, true};
    if (smallestScale == largestScale) break;
  }
  if (auto at = best(room, width * smallestScale, height * smallestScale, centred(smallestScale),
                     hard, soft, gap, false))
    return {at->x, at->y, smallestScale, false};
  return {usual.x, usual.y, largestScale, false};
}

}  // namespace platform
