#pragma once
// The module player's artwork: a light page under the module, the panel `panel_mc` with its
// buttons and seek bar, and the screen's back control.

#include "platform/display/container.hpp"

namespace grade6::art {

void playerScreen(platform::Container& screen);

}  // namespace grade6::art
