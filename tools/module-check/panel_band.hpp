#pragma once
// What a module shows under the player's panel. The panel covers the stage's whole width from
// its highest place down (lessons/player_layout.hpp), and the toggle brings it there in every
// module, so a button, label, picture or number field of the script that reaches into that band
// is hidden from the pupil, and a button there cannot be tapped.
//
// The checker looks after every step of its play; each object is told once, as it was first
// seen there. A label's box is its text as the renderer lays it out.

#include <set>
#include <string>
#include <vector>

#include "platform/render/text_extents.hpp"

namespace platform {
class MovieLayer;
}

namespace grade6::tools {

class PanelBand {
 public:
  // The layer is placed as the player places it, on a stage of the app's size.
  explicit PanelBand(const platform::MovieLayer& layer) : layer_(layer) {}

  // Looks at what the script shows now.
  void look();
  // One line for each object found under the panel so far, in the order they were found:
  //   button "listen" lies under the player's panel (y 520 to 580; the panel covers y 450.7
  //   and below)
  const std::vector<std::string>& problems() const { return problems_; }

  // Where the panel begins, in the module's units.
  static double topInModule();

 private:
  const platform::MovieLayer& layer_;
  platform::TextExtents extents_;
  std::set<std::string> told_;
  std::vector<std::string> problems_;
};

}  // namespace grade6::tools
