#include "tools/make-content/module_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "tools/make-content/canvas.hpp"

namespace grade6::tools {

namespace {

using platform::Error;

constexpr Rgb kPaper{1, 1, 1};
constexpr Rgb kInk{0.20, 0.35, 0.75};
constexpr Rgb kLine{0.15, 0.15, 0.25};

std::vector<Pt> regular(int corners, double radius, double turn = 0) {
  std::vector<Pt> points;
  const double c = kShapePictureSide / 2.0;
  for (int i = 0; i < corners; ++i) {
    const double a = turn + 2 * std::numbers::pi * i / corners - std::numbers::pi / 2;
    points.push_back({c + radius * std::cos(a), c + radius * std::sin(a)});
  }
  return points;
}

// Two arms from a corner, `degrees` apart, the angle between them shaded.
void angle(Canvas& canvas, double degrees) {
  const Pt corner{30, 120};
  const double a = degrees * std::numbers::pi / 180;
  const Pt along{150, 120}, other{corner.x + 115 * std::cos(a), corner.y - 115 * std::sin(a)};
  if (degrees == 90) {
    canvas.polygon({{corner.x, corner.y},
                    {corner.x + 22, corner.y},
                    {corner.x + 22, corner.y - 22},
                    {corner.x, corner.y - 22}},
                   {0.85, 0.90, 1});
  } else {
    canvas.fill(
        [&](Pt p) {
          const double r = std::hypot(p.x - corner.x, p.y - corner.y);
          double t = std::atan2(corner.y - p.y, p.x - corner.x);
          return r < 34 && t >= -1e-9 && t <= a + 1e-9;
        },
        {0.85, 0.90, 1});
  }
  canvas.line(corner, along, 7, kLine);
  canvas.line(corner, other, 7, kLine);
}

}  // namespace

platform::Result<std::string> shapePicture(std::string_view shape) {
  // Items are written on several threads: one draws a shape while the others wait for it.
  static std::mutex drawing;
  static std::map<std::string, std::string, std::less<>> drawn;
  const std::lock_guard lock(drawing);
  if (auto found = drawn.find(shape); found != drawn.end()) return found->second;
  Canvas canvas(kShapePictureSide, kShapePictureSide, kPaper);
  const double c = kShapePictureSide / 2.0;
  if (shape == "triangle")
    canvas.polygon(regular(3, 70), kInk);
  else if (shape == "square")
    canvas.polygon({{30, 30}, {130, 30}, {130, 130}, {30, 130}}, kInk);
  else if (shape == "circle")
    canvas.disc({c, c}, 60, kInk);
  else if (shape == "rectangle")
    canvas.polygon({{12, 45}, {148, 45}, {148, 115}, {12, 115}}, kInk);
  else if (shape == "pentagon")
    canvas.polygon(regular(5, 66), kInk);
  else if (shape == "hexagon")
    canvas.polygon(regular(6, 66), kInk);
  else if (shape == "rhombus")
    canvas.polygon({{c, 14}, {130, c}, {c, 146}, {30, c}}, kInk);
  else if (shape == "trapezoid")
    canvas.polygon({{50, 40}, {110, 40}, {150, 120}, {10, 120}}, kInk);
  else if (shape == "acute")
    angle(canvas, 45);
  else if (shape == "right")
    angle(canvas, 90);
  else if (shape == "obtuse")
    angle(canvas, 135);
  else if (shape == "straight")
    angle(canvas, 180);
  else
    return Error{"no picture of " + std::string(shape)};
  auto png = canvas.png();
  if (png) drawn.emplace(std::string(shape), *png);
  return png;
}

platform::Result<std::string> storyPicture(int timeOfDay, int things) {
  static const Rgb kSkies[] = {
      {0.75, 0.88, 1}, {0.50, 0.75, 1}, {0.98, 0.70, 0.50}, {0.10, 0.12, 0.30}};
  const int time = std::clamp(timeOfDay, 0, 3);
  const int w = kStoryPictureWidth, h = kStoryPictureHeight;
  Canvas canvas(w, h, kSkies[time]);
  // The sun climbs from morning to noon and sets in the evening; at night the moon and stars.
  if (time == 3) {
    canvas.disc({380, 60}, 26, {0.98, 0.96, 0.85});
    canvas.disc({392, 52}, 22, kSkies[3]);
    for (int i = 0; i < 14; ++i)
      canvas.disc({17.0 + i * 33 % 440, 20.0 + (i * 47) % 90}, 2, {1, 1, 0.9});
  } else {
    const Pt sun = time == 0 ? Pt{90, 90} : time == 1 ? Pt{240, 50} : Pt{400, 150};
    canvas.disc(sun, 30, {1, 0.85, 0.25});
  }
  const Rgb grass = time == 3 ? Rgb{0.12, 0.30, 0.18} : Rgb{0.45, 0.75, 0.35};
  canvas.fill([&](Pt p) { return p.y > 210 + 25 * std::sin(p.x / 70.0); }, grass);
  if (things & 1) {  // a house
    canvas.polygon({{60, 160}, {170, 160}, {170, 240}, {60, 240}}, {0.95, 0.80, 0.60});
    canvas.polygon({{50, 162}, {115, 110}, {180, 162}}, {0.75, 0.30, 0.25});
    canvas.polygon({{100, 195}, {130, 195}, {130, 240}, {100, 240}}, {0.45, 0.28, 0.15});
  }
  if (things & 2) {  // a tree
    canvas.polygon({{392, 170}, {408, 170}, {408, 245}, {392, 245}}, {0.50, 0.32, 0.18});
    canvas.disc({400, 150}, 38, {0.20, 0.55, 0.25});
  }
  if (things & 4) {  // a child
    canvas.polygon({{260, 190}, {300, 190}, {310, 255}, {250, 255}}, {0.30, 0.50, 0.90});
    canvas.disc({280, 172}, 18, {0.98, 0.82, 0.68});
  }
  return canvas.png();
}

}  // namespace grade6::tools
