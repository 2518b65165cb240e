#pragma once
// What one object puts on the stage, read from the pixels: the stage drawn with the object and
// drawn again without it. Nothing of the code under test decides where its text or shape went.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/display/stage.hpp"
#include "platform/render/renderer.hpp"

namespace g6test {

struct DrawnPixels {
  std::unique_ptr<platform::Surface> with, without;
  platform::Rect box;  // the pixels that differ; empty when the object draws nothing
};

inline DrawnPixels drawnPixels(const platform::Renderer& renderer, platform::Stage& stage,
                               platform::DisplayObject& object) {
  DrawnPixels drawn;
  const bool visible = object.visible();
  object.show();
  auto with = renderer.render(stage);
  object.hide();
  auto without = renderer.render(stage);
  object.setVisible(visible);
  EXPECT_TRUE(with.ok() && without.ok());
  if (!with.ok() || !without.ok()) return drawn;
  drawn.with = std::move(with.value());
  drawn.without = std::move(without.value());
  int x0 = drawn.with->width(), y0 = drawn.with->height(), x1 = -1, y1 = -1;
  for (int y = 0; y < drawn.with->height(); ++y)
    for (int x = 0; x < drawn.with->width(); ++x)
      if (drawn.with->pixel(x, y) != drawn.without->pixel(x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 >= 0) drawn.box = {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
  return drawn;
}

// The relative luminance of an opaque pixel (0xAARRGGBB), as the web's contrast rules reckon it.
inline double luminance(std::uint32_t pixel) {
  auto linear = [](std::uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear((pixel >> 16) & 0xff) + 0.7152 * linear((pixel >> 8) & 0xff) +
         0.0722 * linear(pixel & 0xff);
}

inline double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Whether two boxes share no pixel.
inline bool apart(const platform::Rect& a, const platform::Rect& b) {
  return a.empty() || b.empty() || a.x + a.width <= b.x || b.x + b.width <= a.x ||
         a.y + a.height <= b.y || b.y + b.height <= a.y;
}

}  // namespace g6test
