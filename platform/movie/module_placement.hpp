#pragma once
// Where a module layer stands: scaled about its origin, which lies at (x, y) of its parent. The
// app's own placements are the player's to choose (lessons/player_layout.hpp) and are handed in
// as one of these; this header is kept free of the movie layer so that the layout can name them
// cheaply.

#include "platform/display/display_object.hpp"

namespace platform {

struct ModulePlacement {
  double scaleX = 1;
  double scaleY = 1;
  double x = 0;
  double y = 0;

  void applyTo(DisplayObject& layer) const {
    layer.setScale(scaleX, scaleY);
    layer.setPosition(x, y);
  }
};

}  // namespace platform
