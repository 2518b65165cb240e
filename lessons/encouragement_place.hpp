#pragma once
// Where the encouragement plays once its movie is ready: above the player, yet over none of what
// the pupil reads or taps there (the module's texts, buttons and pictures, the panel, the back
// button), so that the module's closing text and the cheer are seen together and a tap lands on
// what it is aimed at. It comes as large as it always was (scale 1.2) where there is room, smaller
// where there is less; on a stage with no room for it even at half its own size (scale 0.5), it
// goes where it covers least.

#include <memory>

#include "lessons/player_layout.hpp"

namespace platform {
class DrawnBoxes;
class MovieLayer;
class Stage;
}  // namespace platform

namespace grade6 {

class EncouragementPlace {
 public:
  // Out of line, where the drawn boxes are known.
  EncouragementPlace();
  ~EncouragementPlace();

  static constexpr double kMaxScale = player_layout::kModuleScale;
  static constexpr double kMinScale = 0.5;
  // Kept clear around everything else shown.
  static constexpr double kGap = 8;

  // Scales and moves `layer` to its place among what the stage shows, for the size of its movie
  // (one not ready yet has none, and waits in the corner).
  void place(const platform::Stage& stage, platform::MovieLayer& layer);

 private:
  // Made at the first placing: loading fonts takes a while, and most runs never score.
  std::unique_ptr<platform::DrawnBoxes> boxes_;
};

}  // namespace grade6
