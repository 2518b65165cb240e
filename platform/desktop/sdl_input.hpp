#pragma once
// Window events in, stage input out: the mouse and the first finger on a touch screen give the
// stage's pointer, mapped through the letterbox; a press whose release the window cannot see
// (its focus went, or the button came up outside it) is cancelled; a fling, a slow drag across
// a quarter of the stage or the left and right arrow keys give a swipe; Escape and the system's
// back key are the hardware back key, Backspace the erasing key (the back key wherever nothing
// is typed), Enter the confirming key, and the characters typed reach the stage as text; closing
// the window quits the loop.

#include <cstdint>
#include <optional>

#include "platform/desktop/fling.hpp"
#include "platform/display/stage.hpp"

union SDL_Event;

namespace platform {

class SdlInput {
 public:
  SdlInput(EventLoop& loop, Stage& stage) : loop_(loop), stage_(stage) {}

  // `windowWidth` x `windowHeight`: the window's size in the units of its mouse events.
  void handle(const SDL_Event& event, int windowWidth, int windowHeight);

 private:
  void press(Point stagePoint, std::uint32_t millis);
  void release(Point stagePoint, std::uint32_t millis);
  // Ends a press whose release the window will not see: no tap, no swipe.
  void cancel();
  void key(const SDL_Event& event);

  EventLoop& loop_;
  Stage& stage_;
  Fling fling_;
  std::optional<std::int64_t> finger_;  // the finger that holds the pointer
};

}  // namespace platform
