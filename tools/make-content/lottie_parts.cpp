/*
 * Builds Lottie animation documents out of small JSON pieces. Shape and motion helpers wrap their
 * numbers as fixed or keyframed properties; Layers collects them as layers, bottom first, and
 * animation() turns the list round and numbers it. The order of calls matters: a layer is tied to
 * the frame only if frameFollowing() ran before it was added.
 */
#include "tools/make-content/lottie_parts.hpp"

#include <algorithm>

namespace grade6::tools::lottie {

Json still(const Json& value) {
  return Json{{"a", 0}, {"k", value}};
}

Json moving(const std::vector<int>& times, const std::vector<Json>& values) {
  Json keys = Json::array();
  for (std::size_t i = 0; i < times.size(); ++i) {
    Json key = {{"t", times[i]}, {"s", values[i]}};
    // Easing and end value describe the stretch to the next key, so the last key has none.
    // `values` needs at least as many entries as `times`.
    if (i + 1 < times.size()) {
      key["e"] = values[i + 1];
      key["i"] = {{"x", {0.5}}, {"y", {1}}};
      key["o"] = {{"x", {0.5}}, {"y", {0}}};
    }
    keys.push_back(key);
  }
  return Json{{"a", 1}, {"k", keys}};
}

Json ellipse(double x, double y, double width, double height) {
  return {{"ty", "el"}, {"p", still({x, y})}, {"s", still({width, height})}};
}

Json box(double x, double y, double width, double height, double corner) {
  return {{"ty", "rc"}, {"p", still({x, y})}, {"s", still({width, height})}, {"r", still(corner)}};
}

namespace {

Json polystar(double x, double y, int type, int points, double inner, double outer) {
  Json shape = {{"ty", "sr"},          {"sy", type},         {"d", 1},
                {"pt", still(points)}, {"p", still({x, y})}, {"r", still(0)}};
  // Only a star has inner corners; the 0 that polygon() passes as inner radius is not read.
  if (type == 1) {
    shape["ir"] = still(inner);
    shape["is"] = still(0);
  }
  shape["or"] = still(outer);
  shape["os"] = still(0);
  return shape;
}

}  // namespace

Json star(double x, double y, int points, double inner, double outer) {
  return polystar(x, y, 1, points, inner, outer);
}

Json polygon(double x, double y, int corners, double radius) {
  return polystar(x, y, 2, corners, 0, radius);
}

Json growing(int from, int to) {
  // The overshoot peaks two thirds of the way: frames 0 to 30 reach 115 percent at frame 20 and
  // settle at 100.
  const int over = from + (to - from) * 2 / 3;
  // Not quite from nothing: a scale of 0 leaves the vector library a transform it cannot invert.
  return moving({from, over, to}, {Json{1, 1, 100}, Json{115, 115, 100}, Json{100, 100, 100}});
}

Json turning(int until, double turns) {
  // The second key is at frame 1 or later, so it never falls on the first one.
  return moving({0, std::max(until, 1)}, {Json{0}, Json{360 * turns}});
}

namespace {

// The index of the frame's null layer: above the indices of the shape layers.
constexpr int kFrameIndex = 1000;

}  // namespace

// Puts (x, y) on (toX, toY) and scales around it: at 50 percent, with (100, 100) sent to (300,
// 200), the point (120, 100) lands on (310, 200).
void Layers::frameFollowing(double scale, double x, double y, double toX, double toY) {
  Json ks = {{"o", still(100)},
             {"r", still(0)},
             {"p", still({toX, toY, 0})},
             {"a", still({x, y, 0})},
             {"s", still({scale, scale, 100})}};
  bottomFirst_.push_back({{"ty", 3},
                          {"ind", kFrameIndex},
                          {"ip", 0},
                          {"op", frames_},
                          {"st", 0},
                          {"ks", std::move(ks)}});
  framed_ = true;
}

void Layers::add(std::vector<Json> shapes, const Colour& colour, Motion motion, int from) {
  // The fill goes last because in Lottie it paints the shapes listed before it.
  shapes.push_back({{"ty", "fl"}, {"c", still(colour)}, {"o", still(100)}});
  Json ks = {{"o", std::move(motion.opacity)},
             {"r", std::move(motion.rotation)},
             {"p", std::move(motion.position)},
             {"a", std::move(motion.anchor)},
             {"s", std::move(motion.scale)}};
  // The 0 only holds the key's place; animation() writes the real index.
  Json layer = {{"ty", 4}, {"ind", 0}};
  if (framed_) layer["parent"] = kFrameIndex;
  layer["ip"] = from;
  layer["op"] = frames_;
  layer["st"] = 0;
  layer["ks"] = std::move(ks);
  layer["shapes"] = std::move(shapes);
  bottomFirst_.push_back(std::move(layer));
}

Json Layers::animation(int width, int height) const {
  // Lottie lists the top layer first.
  Json layers = Json::array();
  int index = 1;
  for (auto layer = bottomFirst_.rbegin(); layer != bottomFirst_.rend(); ++layer) {
    Json copy = *layer;
    // The null layer keeps its index because the framed layers name it as their parent; the others
    // count from 1 at the top and must stay below it.
    if (copy["ind"] != kFrameIndex) copy["ind"] = index++;
    layers.push_back(std::move(copy));
  }
  return {{"v", "5.5.2"}, {"fr", 30},    {"ip", 0},         {"op", frames_},
          {"w", width},   {"h", height}, {"layers", layers}};
}

}  // namespace grade6::tools::lottie
