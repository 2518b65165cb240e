#pragma once
// Where the stage lies in a window of another size: scaled to fit whole, keeping its aspect
// ratio, and centred, with bars on the two sides (or above and below) that it leaves free.

#include <algorithm>

#include "platform/display/geometry.hpp"

namespace platform {

struct Letterbox {
  double scale = 1;
  Rect area;  // the stage's place in the window

  static Letterbox fit(double stageWidth, double stageHeight, double windowWidth,
                       double windowHeight) {
    if (!(stageWidth > 0 && stageHeight > 0 && windowWidth > 0 && windowHeight > 0))
      return {1, {0, 0, 0, 0}};
    double scale = std::min(windowWidth / stageWidth, windowHeight / stageHeight);
    double w = stageWidth * scale, h = stageHeight * scale;
    return {scale, {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h}};
  }

  // Points on the bars map outside the stage, where nothing is hit.
  Point toStage(Point window) const {
    return {(window.x - area.x) / scale, (window.y - area.y) / scale};
  }
  Point toWindow(Point stage) const { return {area.x + stage.x * scale, area.y + stage.y * scale}; }
};

}  // namespace platform
