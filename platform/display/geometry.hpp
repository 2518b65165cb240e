/*
 * Plain value types for positions, boxes and packed colours, holding the edge and alpha
 * conventions the display code builds on.
 */
#pragma once

#include <cstdint>

namespace platform {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  // Half-open on both axes: with x 0 and width 10, 0 is inside and 10 is not, so boxes that merely
  // touch share no point.
  bool contains(Point p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  Point centre() const { return {x + width / 2, y + height / 2}; }
};

// 0xAARRGGBB.
struct Color {
  std::uint32_t argb = 0;
  // Forces the alpha byte to 0xff, so rgb(0x102030) gives the opaque 0xff102030.
  static constexpr Color rgb(std::uint32_t rgb) { return Color{0xff000000u | rgb}; }
  double a() const { return ((argb >> 24) & 0xff) / 255.0; }
  double r() const { return ((argb >> 16) & 0xff) / 255.0; }
  double g() const { return ((argb >> 8) & 0xff) / 255.0; }
  double b() const { return (argb & 0xff) / 255.0; }
  bool transparent() const { return (argb >> 24) == 0; }
};

}  // namespace platform
