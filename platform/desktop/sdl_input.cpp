#include "platform/desktop/sdl_input.hpp"

#include <SDL.h>

#include "platform/desktop/letterbox.hpp"

namespace platform {

namespace {

// Far off the stage: a release there reaches no control.
constexpr Point kNowhere{-1e9, -1e9};

}  // namespace

void SdlInput::handle(const SDL_Event& event, int windowWidth, int windowHeight) {
  Letterbox box = Letterbox::fit(stage_.width(), stage_.height(), windowWidth, windowHeight);
  auto mouse = [&](int x, int y) { return box.toStage({double(x), double(y)}); };
  auto finger = [&](float x, float y) {
    return box.toStage({double(x) * windowWidth, double(y) * windowHeight});
  };
  switch (event.type) {
    case SDL_QUIT:
      loop_.quit(0);
      break;
    // Touches come as finger events; the mouse events SDL makes of them are left out.
    case SDL_WINDOWEVENT:
      // The window sees no release once its focus has gone. Leaving it is no loss: while the
      // button is held the window keeps the mouse and sees the release wherever it happens.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancel();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
          !finger_) {
        cancel();  // a press the window saw no release of
        press(mouse(event.button.x, event.button.y), event.button.timestamp);
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID && !finger_) {
        // The button came up where the window did not see it.
        if (!(event.motion.state & SDL_BUTTON_LMASK)) cancel();
        stage_.pointerMove(mouse(event.motion.x, event.motion.y));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
          !finger_ && stage_.pointerIsDown())
        release(mouse(event.button.x, event.button.y), event.button.timestamp);
      break;
    case SDL_FINGERDOWN:
      if (finger_ || stage_.pointerIsDown()) break;
      finger_ = event.tfinger.fingerId;
      press(finger(event.tfinger.x, event.tfinger.y), event.tfinger.timestamp);
      break;
    case SDL_FINGERMOTION:
      if (finger_ == event.tfinger.fingerId)
        stage_.pointerMove(finger(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (finger_ != event.tfinger.fingerId) break;
      finger_.reset();
      release(finger(event.tfinger.x, event.tfinger.y), event.tfinger.timestamp);
      break;
    case SDL_KEYDOWN:
      if (!event.key.repeat) key(event);
      break;
    // Characters as the keyboard's layout makes them: the top row's digits and the number
    // pad's alike, Persian digits from a Persian layout.
    case SDL_TEXTINPUT:
      stage_.pressKey(Key::Text, event.text.text);
      break;
    default:
      break;
  }
}

void SdlInput::press(Point p, std::uint32_t millis) {
  fling_.pressed(p, millis);
  stage_.pointerDown(p);
}

void SdlInput::release(Point p, std::uint32_t millis) {
  // A drag that ends fast is still a drag.
  int offset = stage_.dragging() ? 0 : fling_.released(p, millis, stage_.width());
  fling_.cancel();
  if (offset == 0) {
    stage_.pointerUp(p);
    return;
  }
  // A fling ends the press without a tap on what lies under it, then swipes.
  stage_.pointerUp(kNowhere);
  stage_.swipe(offset);
}

void SdlInput::cancel() {
  finger_.reset();
  stage_.pointerCancel();
}

void SdlInput::key(const SDL_Event& event) {
  switch (event.key.keysym.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      stage_.pressKey(Key::Back);
      break;
    // The back key too, unless something takes typing (Stage::pressKey).
    case SDLK_BACKSPACE:
      stage_.pressKey(Key::Erase);
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      stage_.pressKey(Key::Enter);
      break;
    // The arrow points to the planet wanted: the one on the right comes in from the right.
    case SDLK_RIGHT:
      stage_.swipe(-1);
      break;
    case SDLK_LEFT:
      stage_.swipe(1);
      break;
    default:
      break;
  }
}

}  // namespace platform
