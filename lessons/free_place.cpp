#include "lessons/free_place.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace grade6 {

namespace {

struct Box {
  double x0, y0, x1, y1;
};

// Places tried along each side of the area when nothing is free.
constexpr int kCrowdedSteps = 16;
constexpr double kSameScale = 1e-9;

double overlap(const Box& a, const Box& b) {
  const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  return w > 0 && h > 0 ? w * h : 0;
}

double distance(const Box& area, const Placement& p, double w, double h) {
  return std::hypot(p.x + p.scale * w / 2 - (area.x0 + area.x1) / 2,
                    p.y + p.scale * h / 2 - (area.y0 + area.y1) / 2);
}

// The largest scale, up to `most`, of a box whose top-left corner is at (x, y): it grows right
// and down until it meets the area's sides or a taken box. 0 once it is sure to stay under
// `least`.
double roomAt(const Box& area, const std::vector<Box>& taken, double x, double y, double w,
              double h, double most, double least) {
  double s = std::min({most, (area.x1 - x) / w, (area.y1 - y) / h});
  for (const Box& o : taken) {
    if (o.x1 <= x || o.y1 <= y) continue;  // wholly left of the corner, or above it
    // Stopped at the taken box's left side or at its top, whichever lets it grow more.
    s = std::min(s, std::max((o.x0 - x) / w, (o.y0 - y) / h));
    if (s <= 0 || s < least) return 0;
  }
  return s;
}

// Moves a free box to the middle of the room it has: first across, then down.
void centre(const Box& area, const std::vector<Box>& taken, Placement& p, double w, double h) {
  const double bw = p.scale * w, bh = p.scale * h;
  double left = area.x0, right = area.x1;
  for (const Box& o : taken) {
    if (o.y1 <= p.y || o.y0 >= p.y + bh) continue;
    if (o.x1 <= p.x)
      left = std::max(left, o.x1);
    else if (o.x0 >= p.x + bw)
      right = std::min(right, o.x0);
  }
  p.x = left + (right - left - bw) / 2;
  double top = area.y0, bottom = area.y1;
  for (const Box& o : taken) {
    if (o.x1 <= p.x || o.x0 >= p.x + bw) continue;
    if (o.y1 <= p.y)
      top = std::max(top, o.y1);
    else if (o.y0 >= p.y + bh)
      bottom = std::min(bottom, o.y0);
  }
  p.y = top + (bottom - top - bh) / 2;
}

// Nowhere free at the least scale: the place of that size that covers least.
Placement leastCovering(const Box& area, const std::vector<Box>& taken, double w, double h,
                        double scale) {
  scale = std::min({scale, (area.x1 - area.x0) / w, (area.y1 - area.y0) / h});
  const double bw = scale * w, bh = scale * h;
  Placement best{scale, area.x0, area.y0, false};
  double least = std::numeric_limits<double>::infinity(), nearest = least;
  for (int i = 0; i <= kCrowdedSteps; ++i)
    for (int j = 0; j <= kCrowdedSteps; ++j) {
      const Placement p{scale, area.x0 + (area.x1 - area.x0 - bw) * i / kCrowdedSteps,
                        area.y0 + (area.y1 - area.y0 - bh) * j / kCrowdedSteps, false};
      const Box placed{p.x, p.y, p.x + bw, p.y + bh};
      double covered = 0;
      for (const Box& o : taken) covered += overlap(placed, o);
      const double away = distance(area, p, w, h);
      if (covered < least || (covered == least && away < nearest)) {
        best = p;
        least = covered;
        nearest = away;
      }
    }
  best.free = least == 0;
  return best;
}

}  // namespace

Placement freePlace(const platform::Rect& area, double width, double height,
                    const std::vector<platform::Rect>& taken, const PlaceLimits& limits) {
  const Box room{area.x, area.y, area.x + area.width, area.y + area.height};
  if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)) || area.empty())
    return {limits.maxScale, area.x, area.y, taken.empty()};

  std::vector<Box> kept;
  for (const platform::Rect& r : taken) {
    if (r.empty()) continue;
    const Box b{r.x - limits.gap, r.y - limits.gap, r.x + r.width + limits.gap,
                r.y + r.height + limits.gap};
    if (overlap(b, room) > 0) kept.push_back(b);
  }

  // A largest free box can be slid left and up until it meets a taken box or the area's side,
  // so its corner is among these.
  std::vector<double> xs{room.x0}, ys{room.y0};
  for (const Box& o : kept) {
    if (o.x1 > room.x0 && o.x1 < room.x1) xs.push_back(o.x1);
    if (o.y1 > room.y0 && o.y1 < room.y1) ys.push_back(o.y1);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  Placement best{0, room.x0, room.y0, true};
  double nearest = std::numeric_limits<double>::infinity();
  for (double y : ys)
    for (double x : xs) {
      const double s =
          roomAt(room, kept, x, y, width, height, limits.maxScale, best.scale - kSameScale);
      if (s <= 0) continue;
      Placement p{s, x, y, true};
      centre(room, kept, p, width, height);
      const double away = distance(room, p, width, height);
      if (s > best.scale + kSameScale || away < nearest) {
        best = p;
        nearest = away;
      }
    }
  if (best.scale >= limits.minScale) return best;
  return leastCovering(room, kept, width, height, limits.minScale);
}

}  // namespace grade6
