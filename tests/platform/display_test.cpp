#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/display/controls.hpp"
#include "platform/display/stage.hpp"

namespace platform {
namespace {

class StageTest : public ::testing::Test {
 protected:
  // Bounds are in the object's own coordinates, and x and y place its origin in the parent: bounds
  // {-50, -50, 100, 100} at (500, 360) cover 450 to 550 across.
  DisplayObject& box(Container& parent, const std::string& name, Rect bounds, double x = 0,
                     double y = 0) {
    auto* o = parent.make<DisplayObject>(name);
    o->setBounds(bounds);
    o->setPosition(x, y);
    return *o;
  }
  // The press entry also names the target, which stays the object hit while the event bubbles:
  // group logs "group press upper".
  void record(DisplayObject& o, const std::string& tag) {
    o.pressed().connect("rec", [this, tag](const PointerEvent& e) {
      events.push_back(tag + " press " + e.target->name());
    });
    o.released().connect("rec",
                         [this, tag](const PointerEvent&) { events.push_back(tag + " release"); });
    o.tapped().connect("rec", [this, tag](const PointerEvent&) { events.push_back(tag + " tap"); });
  }
  void tapAt(Point p) {
    stage.pointerDown(p);
    stage.pointerUp(p);
  }

  // The order of these members matters: the loop refers to the clock and the stage to the loop, so
  // each must be built after what it uses.
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 1000, 720};
  std::vector<std::string> events;
};

TEST_F(StageTest, TopmostVisibleObjectGetsTheEventAndItBubblesToItsAncestors) {
  auto* group = stage.root().make<Container>("group");
  group->setPosition(100, 100);
  DisplayObject& lower = box(*group, "lower", {0, 0, 100, 100});
  DisplayObject& upper = box(*group, "upper", {0, 0, 50, 50});
  record(lower, "lower");
  record(upper, "upper");
  record(*group, "group");

  // With group at (100, 100) this point is (20, 20) inside it, within both boxes; upper wins
  // because it was added later.
  tapAt({120, 120});
  EXPECT_EQ(events,
            (std::vector<std::string>{"upper press upper", "group press upper", "upper release",
                                      "group release", "upper tap", "group tap"}));
  events.clear();
  upper.hide();
  tapAt({120, 120});
  EXPECT_EQ(events.front(), "lower press lower");
  events.clear();
  tapAt({10, 10});  // nothing there
  EXPECT_TRUE(events.empty());
}

TEST_F(StageTest, TapNeedsPressAndReleaseOnTheSameObject) {
  DisplayObject& a = box(stage.root(), "a", {0, 0, 100, 100});
  DisplayObject& b = box(stage.root(), "b", {200, 0, 100, 100});
  record(a, "a");
  record(b, "b");
  // The release goes to whatever lies under the pointer, here b, but neither object saw both
  // halves, so no tap follows.
  stage.pointerDown({50, 50});
  stage.pointerUp({250, 50});
  EXPECT_EQ(events, (std::vector<std::string>{"a press a", "b release"}));
  events.clear();
  stage.pointerUp({50, 50});  // a release with no press before it
  EXPECT_EQ(events, (std::vector<std::string>{"a release"}));
}

// A control made in storage an earlier control has left, as an allocator may hand it out: the
// new one takes the very address of the old.
alignas(std::max_align_t) std::byte reusedSlot[1024];

class ReusedSlotControl final : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  static void* operator new(std::size_t size) {
    EXPECT_LE(size, sizeof reusedSlot);
    return reusedSlot;
  }
  // The slot is static storage, so there is nothing to free; the destructor has already run when
  // this is called.
  static void operator delete(void*) {}
};

// If the stage matched press and release by address alone, second would pass for first and get a
// tap, since both occupy reusedSlot.
TEST_F(StageTest, AControlDestroyedBetweenPressAndReleaseGetsNoTapNorDoesItsSuccessor) {
  auto* first = stage.root().make<ReusedSlotControl>("first");
  first->setBounds({0, 0, 100, 100});
  record(*first, "first");
  first->pressed().connect("leave", [&](const PointerEvent&) { stage.discard(*first); });
  stage.pointerDown({50, 50});
  loop.advanceOneFrame();  // the discarded control is destroyed at the end of an event
  auto* second = stage.root().make<ReusedSlotControl>("second");
  // Stops the test here if the addresses differ, as the checks below would then prove nothing
  // about reuse.
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(reusedSlot));
  second->setBounds({0, 0, 100, 100});
  record(*second, "second");
  stage.pointerUp({50, 50});
  EXPECT_EQ(events, (std::vector<std::string>{"first press first", "second release"}));
  EXPECT_FALSE(stage.pointerIsDown());
}

TEST_F(StageTest, WindowedContainerShowsAndHitsOnlyItsWindow) {
  auto* strip = stage.root().make<Container>("strip");
  DisplayObject& first = box(*strip, "first", {-50, -50, 100, 100}, 500, 360);
  DisplayObject& second = box(*strip, "second", {-50, -50, 100, 100}, 1500, 360);
  strip->setWindow({0, 0, 1000, 720});
  EXPECT_EQ(stage.root().hitTest({500, 360}), &first);
  // The window's left edge maps to the strip's own origin on the stage, so second, at 1500, now
  // appears at 1500 - 1000 = 500.
  strip->setWindow({1000, 0, 1000, 720});
  EXPECT_EQ(stage.root().hitTest({500, 360}), &second);
  Point centre = second.localToGlobal({0, 0});
  EXPECT_DOUBLE_EQ(centre.x, 500);
  EXPECT_DOUBLE_EQ(second.globalToLocal({510, 370}).x, 10);
  // Global x 500 is still 1500 in the strip, but the window now spans only 1000 to 1400.
  strip->setWindow({1000, 0, 400, 720});
  EXPECT_EQ(stage.root().hitTest({500, 360}), nullptr);  // outside the window's width
}

TEST_F(StageTest, DragKeepsTheGrabOffsetAndStaysWithinItsLimits) {
  auto* list = stage.root().make<Container>("list");
  DisplayObject& kar = box(*list, "kar", {0, 0, 200, 2000}, 100, 100);
  stage.pointerDown({150, 150});
  // The grab offset is 150 - 100 = 50 down, so a move to y 120 puts kar at 70, while 5000 and
  // -9000 stop at the limits 100 and -1200.
  stage.startDrag(kar, {100, -1200, 0, 1300});  // x fixed, y from -1200 to 100
  stage.pointerMove({300, 120});
  EXPECT_DOUBLE_EQ(kar.x(), 100);
  EXPECT_DOUBLE_EQ(kar.y(), 70);
  stage.pointerMove({300, 5000});
  EXPECT_DOUBLE_EQ(kar.y(), 100);
  stage.pointerMove({300, -9000});
  EXPECT_DOUBLE_EQ(kar.y(), -1200);
  stage.stopDrag();
  stage.pointerMove({300, 150});
  EXPECT_DOUBLE_EQ(kar.y(), -1200);
}

// A press ends by a release, or by a cancel when the window loses it: either way the release
// anywhere runs and the drag goes with the press, even when no handler stops it. A cancel
// neither moves the drag to a point nor releases or taps what lies under the pointer.
TEST_F(StageTest, ADragLastsNoLongerThanThePressThatStartedIt) {
  struct Ending {
    const char* name;
    void (*end)(Stage&);
    std::vector<std::string> events;
    // Where the knob must stay once the press is over. It starts at 200 and the move from 50 to
    // 150 takes it to 300; a release at 50 first drags it back to 200, a cancel leaves it at 300.
    double knobX;
  } endings[] = {
      {"released on the control",
       [](Stage& s) {
         s.pointerUp({50, 50});
       },
       {"a press a", "a release", "anywhere 200", "a tap"},
       200},
      {"cancelled", [](Stage& s) { s.pointerCancel(); }, {"a press a", "anywhere 300"}, 300},
  };
  DisplayObject& a = box(stage.root(), "a", {0, 0, 100, 100});
  DisplayObject& knob = box(stage.root(), "knob", {0, 0, 10, 10}, 200, 600);
  record(a, "a");
  // The press lands on a but drags knob, so the dragged object need not be the one under the
  // pointer.
  a.pressed().connect("drag", [&](const PointerEvent&) {
    stage.startDrag(knob, {0, 600, 700, 0});
  });
  stage.releasedAnywhere().connect("rec", [&](const PointerEvent&) {
    events.push_back("anywhere " + std::to_string(int(knob.x())));
  });
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    events.clear();
    knob.setPosition(200, 600);
    stage.pointerDown({50, 50});
    stage.pointerMove({150, 50});
    ASSERT_DOUBLE_EQ(knob.x(), 300);
    e.end(stage);
    EXPECT_EQ(events, e.events);
    EXPECT_FALSE(stage.dragging());
    EXPECT_FALSE(stage.pointerIsDown());
    // The pointer moves on after the press has ended; a drag still alive would pull the knob
    // along.
    stage.pointerMove({600, 50});
    EXPECT_DOUBLE_EQ(knob.x(), e.knobX);
    stage.pointerCancel();  // no press left to cancel
    EXPECT_EQ(events, e.events);
  }
}

TEST_F(StageTest, HandlerMayDiscardTheControlWhoseEventIsRunning) {
  auto* screen = &stage.resetScreen();
  DisplayObject& button = box(*screen, "button", {0, 0, 100, 100});
  int taps = 0;
  button.tapped().connect("leave", [&](const PointerEvent&) {
    ++taps;
    screen = &stage.resetScreen();  // the old screen, button and all, is retired
  });
  // Runs after the handler that retired the screen, in the same event, and still reads the
  // button's name: the old screen must stay alive until the event is over.
  button.tapped().connect("after",
                          [&](const PointerEvent& e) { EXPECT_EQ(e.target->name(), "button"); });
  tapAt({50, 50});
  loop.advanceOneFrame();  // the retired screen goes at the end of an event
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(stage.root().children().front().get(), screen);
  // The new screen is empty, so the same point no longer reaches a button and the count stays at
  // 1.
  tapAt({50, 50});
  EXPECT_EQ(taps, 1);
}

// The default action for Back quits the loop. Of the two presses only the second, with the handler
// gone, counts as a default action.
TEST_F(StageTest, BackKeyLeavesTheAppUnlessAHandlerPreventsIt) {
  stage.keyPressed().connect("onKey", [](KeyEvent& e) {
    if (e.key == Key::Back) e.preventDefault();
  });
  stage.pressKey(Key::Back);
  EXPECT_FALSE(loop.quitting());
  stage.keyPressed().disconnect("onKey");
  stage.pressKey(Key::Back);
  EXPECT_TRUE(loop.quitting());
  EXPECT_EQ(stage.defaultBackActions(), 1);
}

// What takes typing sees every key first and keeps those it takes; an Erase key that nothing
// takes is the back key. Only the owner lets go of the keys.
TEST_F(StageTest, KeysGoFirstToWhatTakesTyping) {
  std::vector<std::string> seen;
  stage.keyPressed().connect("onKey", [&](KeyEvent& e) {
    seen.push_back(e.key == Key::Back ? "app back" : "app " + e.text);
    e.preventDefault();
  });
  stage.takeKeys("field", [&](const KeyEvent& e) {
    seen.push_back(e.key == Key::Erase ? "field erase" : "field " + e.text);
    return e.key != Key::Text || e.text != "x";
  });
  stage.pressKey(Key::Erase);
  stage.pressKey(Key::Text, "x");  // not taken: on to the app
  stage.releaseKeys("someone else");
  EXPECT_TRUE(stage.keysTaken());
  stage.releaseKeys("field");
  stage.pressKey(Key::Erase);
  stage.pressKey(Key::Text, "7");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"field erase", "field x", "app x", "app back", "app 7"}));
}

TEST(ControlsTest, ProgressBarFollowsTheTransferItIsBoundTo) {
  ProgressBar bar("prog", {0, 0, 100, 10});
  auto progress = std::make_shared<TransferProgress>();
  // The bar shares the transfer object, so later writes to it show in fraction() without another
  // call: 50 of 200 gives 0.25. A total of 0 gives 0 rather than a division by zero.
  bar.bind(progress);
  EXPECT_DOUBLE_EQ(bar.fraction(), 0);  // total still unknown
  progress->total = 200;
  progress->loaded = 50;
  EXPECT_DOUBLE_EQ(bar.fraction(), 0.25);
  bar.unbind();
  EXPECT_FALSE(bar.bound());
}

// States count from 1 to the number of looks, here 5. Asking for 9 leaves the clip at 5, and
// asking for 0 puts it at 1.
TEST(ControlsTest, ClipAlwaysShowsOneOfItsStates) {
  Clip stars("o_f3_s2", {0, 0, 10, 10}, std::vector<Clip::StateLook>(5));
  EXPECT_EQ(stars.state(), 1);
  stars.setState(5);
  EXPECT_EQ(stars.state(), 5);
  stars.setState(9);
  EXPECT_EQ(stars.state(), 5);
  stars.setState(0);
  EXPECT_EQ(stars.state(), 1);
}

}  // namespace
}  // namespace platform
