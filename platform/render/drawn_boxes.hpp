#pragma once
// Where the renderer draws an object, in stage coordinates: the box its shape, bar or picture
// fills and the lines of its text as the painter lays them out (a label's box may be empty while
// its text is wide). For whoever must keep clear of what is on the display. Text is laid out with
// fonts of its own, as a renderer's are; one owner, one thread.

#include <memory>

#include "platform/display/stage.hpp"

namespace platform {

class DrawnBoxes {
 public:
  DrawnBoxes();
  ~DrawnBoxes();
  DrawnBoxes(const DrawnBoxes&) = delete;
  DrawnBoxes& operator=(const DrawnBoxes&) = delete;

  // What `object` itself draws (not its children), as if it were shown, cut by the windows of
  // the containers it is seen through. Empty when it draws nothing.
  Rect onStage(const Stage& stage, const DisplayObject& object);

 private:
  struct Fonts;
  std::unique_ptr<Fonts> fonts_;
};

// The smallest box that holds both (an empty one adds nothing).
Rect joined(const Rect& a, const Rect& b);

}  // namespace platform
