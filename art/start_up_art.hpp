#pragma once
// The start-up's artwork: the screens shown while the app starts (the app's name, then a rocket
// across the sky over the start animation) and the loading display above them.

#include "platform/display/container.hpp"

namespace grade6::art {

inline constexpr int kStartAnimationFrames = 81;

// The loading text `loader_txt` and bar `loadprogress` that stand above the start-up screens.
void buildLoadingDisplay(platform::Container& root);

void startScreen(platform::Container& screen);
void initialisationScreen(platform::Container& screen);
// Position `frame` (1 to kStartAnimationFrames) of the start animation.
void startAnimationFrame(platform::Container& screen, int frame);

}  // namespace grade6::art
