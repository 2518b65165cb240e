#pragma once
// The pieces the sample animations are made of: shape layers of plain vector shapes, each with
// a fill and a transform that may move, turn, grow or fade. Key order is kept, as the tools that
// write Lottie keep it: the vector library needs "ty" first in every object.

#include <nlohmann/json.hpp>

#include <vector>

namespace grade6::tools::lottie {

using Json = nlohmann::ordered_json;
using Colour = std::vector<double>;  // red, green, blue, alpha from 0 to 1

Json still(const Json& value);
// Keyframes: `values[i]` at frame `times[i]`, eased in and out.
Json moving(const std::vector<int>& times, const std::vector<Json>& values);

// Shapes, centred on (x, y) of their layer.
Json ellipse(double x, double y, double width, double height);
Json box(double x, double y, double width, double height, double corner = 0);
// A star of `points` points (sy 1), or a regular polygon of `points` corners (sy 2).
Json star(double x, double y, int points, double inner, double outer);
Json polygon(double x, double y, int corners, double radius);

// A layer's transform; defaults leave the shapes where they are drawn.
struct Motion {
  Json position = still({0, 0, 0});
  Json anchor = still({0, 0, 0});
  Json scale = still({100, 100, 100});
  Json rotation = still(0);
  Json opacity = still(100);
};

// Scale from nothing to full size over frames from..to, overshooting a little.
Json growing(int from, int to);
// One whole turn every `frames` frames, from frame 0 to `until`.
Json turning(int until, double turns = 1);

// The layers of one animation, added bottom first.
class Layers {
 public:
  explicit Layers(int frames) : frames_(frames) {}
  // Shown from frame `from` to the end.
  void add(std::vector<Json> shapes, const Colour& colour, Motion motion = {}, int from = 0);
  // The layers added from now on are also scaled by `scale` (percent) about (x, y) of the
  // animation and then moved to (toX, toY): a scene drawn for the whole page fits a part of it.
  void frameFollowing(double scale, double x, double y, double toX, double toY);
  // The animation document of `width` x `height`, 30 frames a second.
  Json animation(int width, int height) const;

 private:
  int frames_;
  bool framed_ = false;
  std::vector<Json> bottomFirst_;
};

}  // namespace grade6::tools::lottie
