#pragma once
// The main menu's artwork: the screen with its controls, and the planets that the menu lays on
// its strip.

#include <memory>
#include <string>

#include "platform/display/container.hpp"

namespace grade6::art {

// The main menu: its controls, the page dots `menu_dot1` to `menu_dot9` under the planets (two
// states: 2 marks the current planet), the arrows `menu_prev` and `menu_next`, and the pack
// overlay `content` with its retry control `packs_retry` (hidden as authored); their names are
// in shell/control_names.hpp.
void mainMenuScreen(platform::Container& screen);
inline constexpr int kMenuDots = 9;
inline constexpr double kDotSize = 18, kDotSpacing = 34, kDotsY = 540;
// Planet `number` of the carousel, named "PLANET" and the number (control::planetName), its
// origin at its centre.
inline constexpr double kPlanetRadius = 160;
std::unique_ptr<platform::DisplayObject> planet(int number, const std::string& subjectFolder);

}  // namespace grade6::art
