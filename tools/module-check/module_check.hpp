#pragma once
// The module checker of `grade6-module check`: loads a module as the player does (a layer made
// as the player makes its own, at the player's placement, platform/movie/module_show.hpp), plays
// it and taps it, and tells what is wrong with it, one line a problem:
//   "does not load: REASON"        the file is no module the player would show
//   "asset refused: REASON"        one of its assets (or all together) is past a limit or broken
//   "script stopped: REASON"       the sandbox stopped its script (an error, a budget, the cap)
//   "exercise never calls app.evaluate"
//                                  (exercises only) no call came while it was played and tapped,
//                                  and its script does not name app.evaluate at all
//   "KIND \"NAME\" lies under the player's panel (y TOP to BOTTOM; the panel covers y Y and
//   below)"                        a button, label, picture or number field of the script reaches
//                                  into the band the player's panel covers (panel_band.hpp)
//   "KIND \"NAME\" writes a fraction with an empty part: \"3/\""
//   "KIND \"NAME\" cannot hold its text \"TEXT\" (it takes W x H; the box is W x H)"
//   "label \"NAME\" reaches past the screen's edge with \"TEXT\" (x A to B; the screen shows
//   x C to D)"                     a text the renderer cannot lay out as written (text_fit.hpp)
//
// Playing: every frame of its timeline (at most kMaxFrames), then up to kRounds rounds in which
// every button and picture of its script is tapped, with a frame between taps, and "1" typed
// into every number field; a call of app.evaluate or app.home ends the play. The time the module
// is told it has taken (app.elapsed, on_second) runs with the frames, 30 a second. What it shows
// is looked at after its top level and after every frame and tap. Answers that need a number of
// their own or a drag to a place cannot be found this way, which is why a script that names
// app.evaluate passes.

#include <string>
#include <string_view>
#include <vector>

namespace grade6::tools {

struct ModuleCheck {
  static constexpr int kMaxFrames = 3000;
  static constexpr int kRounds = 12;
};

// What is wrong with the module in `bytes` (nothing: an empty list); `exercise` when its
// script must score it.
std::vector<std::string> checkModule(std::string_view bytes, bool exercise);

}  // namespace grade6::tools
