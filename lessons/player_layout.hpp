#pragma once
// Where the player shows a module and its panel on the stage, in stage units (y grows
// downwards): the numbers that the player, the player's artwork and the module checker share,
// so that what the checker calls covered is what a pupil finds covered. Whatever else shows a
// module as the player does (platform/movie/module_show.hpp) is handed kModulePlacement.

#include "platform/movie/module_placement.hpp"

namespace grade6::player_layout {

// The module layer at its default placement: an 800 x 600 module fills the 1000 x 720 stage.
inline constexpr double kModuleScale = 1.2;
inline constexpr double kModuleX = 20;
inline constexpr double kModuleY = 0;
inline constexpr platform::ModulePlacement kModulePlacement{kModuleScale, kModuleScale, kModuleX,
                                                            kModuleY};
// The module of a test id that begins with "h": narrower, and moved left.
inline constexpr platform::ModulePlacement kNarrowModulePlacement{0.9, 1, -25, 0};

// The panel's top edge: with the seek bar shown, and wherever the toggle raises it; with the
// seek bar not shown; lowered by the toggle.
inline constexpr double kPanelSeekBarY = 540.8;
inline constexpr double kPanelNoSeekBarY = 650.8;
inline constexpr double kPanelLoweredY = 610.8;

// The highest the panel stands. Every module may find it there, since the toggle raises the
// panel to it whether or not the seek bar was shown, and from there the panel covers the stage's
// whole width down to its bottom edge.
inline constexpr double kPanelHighestY = kPanelSeekBarY;

}  // namespace grade6::player_layout
