#include "platform/desktop/sdl_input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "platform/desktop/letterbox.hpp"
#include "platform/display/controls.hpp"
#include "tests/support/row_names.hpp"

using platform::Letterbox;
using platform::Point;

namespace {

// Window events made by hand, as SDL would deliver them; no display is needed. A motion has
// the left button held unless `buttons` says otherwise.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 millis, Uint32 which = 0,
                Uint32 buttons = SDL_BUTTON_LMASK) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion = SDL_MouseMotionEvent{type, millis, 1, which, buttons, x, y, 0, 0};
  } else {
    e.button.type = type;
    e.button.timestamp = millis;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, Uint32 millis) {
  SDL_Event e{};
  e.tfinger.type = type;
  e.tfinger.timestamp = millis;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event hover(int x, int y, Uint32 millis) {
  return mouse(SDL_MOUSEMOTION, x, y, millis, 0, 0);
}

SDL_Event window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.key.type = SDL_KEYDOWN;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  return e;
}

// A stage of 1000 x 720 with a button over its left half and one over its right half.
class SdlInputTest : public ::testing::Test {
 protected:
  SdlInputTest() {
    for (const char* name : {"left", "right"}) {
      double x = std::string(name) == "left" ? 0 : 500;
      auto* b = stage.root().make<platform::Button>(name, platform::Rect{x, 0, 500, 720}, "");
      b->tapped().connect("t", [this, name](const platform::PointerEvent&) {
        log.push_back(std::string("tap ") + name);
      });
      b->pressed().connect("p", [this, name](const platform::PointerEvent& e) {
        log.push_back(std::string("press ") + name + " " + std::to_string(int(e.stage.x)) + "," +
                      std::to_string(int(e.stage.y)));
      });
    }
    stage.swiped().connect(
        "s", [this](int offset) { log.push_back("swipe " + std::to_string(offset)); });
    stage.keyPressed().connect("k", [this](platform::KeyEvent& e) {
      if (e.key == platform::Key::Back) log.push_back("back");
      if (e.key == platform::Key::Enter) log.push_back("enter");
      if (e.key == platform::Key::Text) log.push_back("text " + e.text);
      e.preventDefault();
    });
  }

  void send(const SDL_Event& e, int w = 1000, int h = 720) { input.handle(e, w, h); }

  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::Stage stage{loop, 1000, 720};
  platform::SdlInput input{loop, stage};
  std::vector<std::string> log;
};

TEST(LetterboxTest, FitsTheStageWholeAndCentred) {
  struct Case {
    double w, h, scale, x, y;
  } cases[] = {
      {1000, 720, 1, 0, 0},      // the stage's own size
      {2000, 720, 1, 500, 0},    // bars left and right
      {500, 1000, 0.5, 0, 320},  // bars above and below
      {2000, 1440, 2, 0, 0},     // twice as large
  };
  for (const Case& c : cases) {
    Letterbox box = Letterbox::fit(1000, 720, c.w, c.h);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_DOUBLE_EQ(box.scale, c.scale);
    EXPECT_DOUBLE_EQ(box.area.x, c.x);
    EXPECT_DOUBLE_EQ(box.area.y, c.y);
    Point back = box.toStage(box.toWindow({250, 700}));
    EXPECT_DOUBLE_EQ(back.x, 250);
    EXPECT_DOUBLE_EQ(back.y, 700);
  }
  EXPECT_TRUE(Letterbox::fit(1000, 720, 0, 0).area.empty());
}

// Window points go through the letterbox: in a window twice as wide, the stage sits in the
// middle, and a click on a bar reaches nothing.
TEST_F(SdlInputTest, ClicksAreMappedThroughTheLetterbox) {
  send(mouse(SDL_MOUSEBUTTONDOWN, 600, 100, 0), 2000, 720);
  send(mouse(SDL_MOUSEBUTTONUP, 600, 100, 50), 2000, 720);
  send(mouse(SDL_MOUSEBUTTONDOWN, 1400, 700, 100), 2000, 1440);  // scale 2: (700, 350)
  send(mouse(SDL_MOUSEBUTTONUP, 1400, 700, 150), 2000, 1440);
  send(mouse(SDL_MOUSEBUTTONDOWN, 100, 100, 200), 2000, 720);  // on the left bar
  send(mouse(SDL_MOUSEBUTTONUP, 100, 100, 250), 2000, 720);
  EXPECT_EQ(log, (std::vector<std::string>{"press left 100,100", "tap left", "press right 700,350",
                                           "tap right"}));
}

struct Gesture {
  const char* name;
  int toX, toY;
  Uint32 millis;
  std::vector<std::string> log;
};

void PrintTo(const Gesture& g, std::ostream* os) {
  *os << g.name;
}

class FlingTest : public SdlInputTest, public ::testing::WithParamInterface<Gesture> {};

// Every gesture starts on the right button at (600, 300). A fling ends the press without
// tapping what lies under it.
TEST_P(FlingTest, AFastHorizontalMoveSwipesAndDoesNotTap) {
  const Gesture& g = GetParam();
  send(mouse(SDL_MOUSEBUTTONDOWN, 600, 300, 1000));
  send(mouse(SDL_MOUSEMOTION, (600 + g.toX) / 2, (300 + g.toY) / 2, 1000 + g.millis / 2));
  send(mouse(SDL_MOUSEBUTTONUP, g.toX, g.toY, 1000 + g.millis));
  std::vector<std::string> expected{"press right 600,300"};
  expected.insert(expected.end(), g.log.begin(), g.log.end());
  EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, FlingTest,
    ::testing::Values(Gesture{"towards_the_left_is_next", 510, 320, 200, {"swipe -1"}},
                      Gesture{"towards_the_right", 700, 290, 200, {"swipe 1"}},
                      Gesture{"at_the_longest_time", 510, 300, 300, {"swipe -1"}},
                      Gesture{"too_slow_is_a_tap", 510, 300, 301, {"tap right"}},
                      // Slower, a quarter of the stage (250 units) is a swipe too.
                      Gesture{"a_slow_drag_of_a_quarter", 350, 330, 2000, {"swipe -1"}},
                      Gesture{"a_slow_drag_towards_the_right", 850, 300, 900, {"swipe 1"}},
                      Gesture{"a_slow_drag_short_of_a_quarter", 351, 300, 2000, {}},
                      Gesture{"a_slow_drag_too_slanted", 350, 430, 2000, {}},
                      Gesture{"too_short_is_a_tap", 530, 300, 100, {"tap right"}},
                      Gesture{"too_slanted_is_a_tap", 510, 360, 100, {"tap right"}},
                      Gesture{"to_the_other_button_taps_neither", 450, 300, 800, {}}),
    g6test::byName);

// A drag that ends fast is still a drag: no swipe.
TEST_F(SdlInputTest, AFastDragDoesNotSwipe) {
  auto* knob = stage.root().make<platform::Button>("knob", platform::Rect{0, 0, 10, 10}, "");
  knob->setPosition(595, 295);
  knob->pressed().connect("drag", [&](const platform::PointerEvent&) {
    stage.startDrag(*knob, {0, 0, 1000, 0});
  });
  send(mouse(SDL_MOUSEBUTTONDOWN, 600, 300, 0));
  send(mouse(SDL_MOUSEBUTTONUP, 400, 300, 100));
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_DOUBLE_EQ(knob->x(), 395);
}

struct LostPress {
  const char* name;
  std::vector<SDL_Event> events;  // after the knob is pressed and dragged to x 695
  std::vector<std::string> log;
  double knobX;
};

void PrintTo(const LostPress& l, std::ostream* os) {
  *os << l.name;
}

class LostPressTest : public SdlInputTest, public ::testing::WithParamInterface<LostPress> {};

// The seek knob is held and dragged when the window loses the press: the release anywhere runs
// once, so the seek ends where the knob is, nothing is tapped, and the knob no longer follows
// the mouse nor takes a button-up that comes later.
TEST_P(LostPressTest, APressTheWindowLosesEndsOnceWithoutATap) {
  const LostPress& l = GetParam();
  auto* knob = stage.root().make<platform::Button>("knob", platform::Rect{0, 0, 10, 10}, "");
  knob->setPosition(595, 295);
  knob->pressed().connect("drag", [&](const platform::PointerEvent&) {
    stage.startDrag(*knob, {0, 295, 1000, 0});
    stage.releasedAnywhere().connect("seek", [&](const platform::PointerEvent&) {
      stage.releasedAnywhere().disconnect("seek");
      stage.stopDrag();
      log.push_back("seek at " + std::to_string(int(knob->x())));
    });
  });
  send(mouse(SDL_MOUSEBUTTONDOWN, 600, 300, 0));
  send(mouse(SDL_MOUSEMOTION, 700, 300, 100));
  for (const SDL_Event& e : l.events) send(e);
  EXPECT_EQ(log, l.log);
  send(hover(800, 300, 5000));
  send(mouse(SDL_MOUSEBUTTONUP, 800, 300, 5100));
  EXPECT_EQ(log, l.log);
  EXPECT_DOUBLE_EQ(knob->x(), l.knobX);
  EXPECT_FALSE(stage.pointerIsDown());
  EXPECT_FALSE(stage.dragging());
}

INSTANTIATE_TEST_SUITE_P(
    Losses, LostPressTest,
    ::testing::Values(
        LostPress{"the_focus_goes", {window(SDL_WINDOWEVENT_FOCUS_LOST)}, {"seek at 695"}, 695},
        // The button came up where the window did not see it: the next motion says so.
        LostPress{"a_motion_without_the_button", {hover(900, 300, 200)}, {"seek at 695"}, 695},
        LostPress{"a_press_with_no_release_before_it",
                  {mouse(SDL_MOUSEBUTTONDOWN, 100, 100, 200)},
                  {"seek at 695", "press left 100,100"},
                  695},
        // Leaving with the button held is no loss: the window keeps the mouse until the release.
        LostPress{"out_and_back_with_the_button_held",
                  {window(SDL_WINDOWEVENT_LEAVE), mouse(SDL_MOUSEMOTION, 1200, 300, 200),
                   window(SDL_WINDOWEVENT_ENTER), mouse(SDL_MOUSEMOTION, 650, 300, 300),
                   mouse(SDL_MOUSEBUTTONUP, 650, 300, 400)},
                  {"seek at 645"},
                  645}),
    g6test::byName);

// A finger down when the focus goes is lifted with it, though the window never sees it lifted:
// the mouse and new fingers work again.
TEST_F(SdlInputTest, TheFocusGoingLiftsTheFinger) {
  send(finger(SDL_FINGERDOWN, 7, 0.3f, 0.5f, 0), 2000, 720);
  send(window(SDL_WINDOWEVENT_FOCUS_LOST), 2000, 720);
  send(mouse(SDL_MOUSEBUTTONDOWN, 600, 100, 1000), 2000, 720);
  send(mouse(SDL_MOUSEBUTTONUP, 600, 100, 1050), 2000, 720);
  send(finger(SDL_FINGERDOWN, 8, 0.625f, 0.5f, 2000), 2000, 720);  // window (1250, 360)
  send(finger(SDL_FINGERUP, 8, 0.625f, 0.5f, 2050), 2000, 720);
  EXPECT_EQ(log, (std::vector<std::string>{"press left 100,360", "press left 100,100", "tap left",
                                           "press right 750,360", "tap right"}));
}

// The first finger holds the pointer (its coordinates are fractions of the window); a second
// finger and the mouse events SDL makes of touches are left out.
TEST_F(SdlInputTest, TheFirstFingerIsThePointer) {
  send(mouse(SDL_MOUSEBUTTONDOWN, 100, 100, 0, SDL_TOUCH_MOUSEID), 2000, 720);
  send(mouse(SDL_MOUSEBUTTONUP, 100, 100, 10, SDL_TOUCH_MOUSEID), 2000, 720);
  send(finger(SDL_FINGERDOWN, 7, 0.3f, 0.5f, 0), 2000, 720);   // window (600, 360)
  send(finger(SDL_FINGERDOWN, 8, 0.7f, 0.5f, 10), 2000, 720);  // ignored
  send(finger(SDL_FINGERUP, 8, 0.7f, 0.5f, 20), 2000, 720);
  EXPECT_TRUE(stage.pointerIsDown());
  send(finger(SDL_FINGERMOTION, 7, 0.31f, 0.5f, 30), 2000, 720);
  send(finger(SDL_FINGERUP, 7, 0.31f, 0.5f, 40), 2000, 720);
  send(finger(SDL_FINGERDOWN, 8, 0.3f, 0.5f, 1000), 2000, 720);  // now it is the first
  send(finger(SDL_FINGERMOTION, 8, 0.2f, 0.5f, 1100), 2000, 720);
  send(finger(SDL_FINGERUP, 8, 0.2f, 0.5f, 1200), 2000, 720);  // a fling to the left
  EXPECT_EQ(log, (std::vector<std::string>{"press left 100,360", "tap left", "press left 100,360",
                                           "swipe -1"}));
  EXPECT_FALSE(stage.pointerIsDown());
}

TEST_F(SdlInputTest, KeysGiveBackAndSwipes) {
  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_RIGHT, SDLK_LEFT, SDLK_a})
    send(key(k));
  send(key(SDLK_ESCAPE, 1));  // held down: one press only
  EXPECT_EQ(log, (std::vector<std::string>{"back", "back", "back", "swipe -1", "swipe 1"}));
}

// Backspace erases where something takes typing; Enter confirms; characters come as text, as
// the keyboard's layout makes them.
TEST_F(SdlInputTest, TypingGivesErasingEnterAndText) {
  std::vector<std::string> taken;
  stage.takeKeys("field", [&](const platform::KeyEvent& e) {
    if (e.key != platform::Key::Erase) return false;
    taken.push_back("erase");
    return true;
  });
  send(key(SDLK_BACKSPACE));
  for (SDL_Keycode k : {SDLK_RETURN, SDLK_KP_ENTER}) send(key(k));
  for (const char* text : {"7", "۷"}) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    send(e);
  }
  EXPECT_EQ(taken, (std::vector<std::string>{"erase"}));
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "enter", "text 7", "text ۷"}));
}

TEST_F(SdlInputTest, ClosingTheWindowQuitsAndAnUnpreventedBackQuitsToo) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  send(quit);
  EXPECT_TRUE(loop.quitting());
  EXPECT_EQ(loop.exitCode(), 0);

  platform::ManualClock otherClock;
  platform::EventLoop other{otherClock};
  platform::Stage bare{other, 1000, 720};
  platform::SdlInput bareInput{other, bare};
  bareInput.handle(key(SDLK_ESCAPE), 1000, 720);
  EXPECT_EQ(bare.defaultBackActions(), 1);
}

}  // namespace
