#pragma once
// The stage: the root of the display tree, the pointer, the swipe gesture and the hardware keys.
// The bottom child of the root is the screen layer, which the screen timeline fills with the
// artwork of the current screen; everything the app puts on the display later stacks above it.
//
// Objects taken off the display during an event are retired, not destroyed, until the event has
// ended: a handler may discard the very control whose handler is running.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/container.hpp"
#include "platform/loop/event_loop.hpp"

namespace platform {

// Back: the hardware back key (Escape on a desktop). Erase: the key that takes a typed character
// back (Backspace). Enter: the key that confirms what was typed. Text: characters typed, in
// `text` (UTF-8, as the keyboard's layout gives them: "7", "۷", "/").
enum class Key { Back, Menu, Erase, Enter, Text, Other };

struct KeyEvent {
  Key key;
  std::string text;  // of a Text key
  bool defaultPrevented = false;
  void preventDefault() { defaultPrevented = true; }
};

class Stage {
 public:
  Stage(EventLoop& loop, double width, double height);

  double width() const { return width_; }
  double height() const { return height_; }
  void setSize(double width, double height);

  Container& root() { return root_; }
  const Container& root() const { return root_; }
  Container& screen() { return *screen_; }
  // Replaces the screen layer by an empty one (the old one is retired) and returns it.
  Container& resetScreen();
  // Takes `object` off the display; it is destroyed once the current event has ended.
  void discard(DisplayObject& object);
  void retire(std::unique_ptr<DisplayObject> object);
  // Destroys what was retired. Runs after every event.
  void collect() { retired_.clear(); }
  // The topmost visible object of that name on the display, or null.
  DisplayObject* findVisible(std::string_view name) const;

  // What is drawn for a text the app stores in a control: the app may keep texts in a form of
  // its own and have them drawn as another. Without a mapping a text is drawn as it is.
  using TextShown = std::function<std::string_view(std::string_view stored)>;
  void setTextShown(TextShown shown) { textShown_ = std::move(shown); }
  std::string_view textShown(std::string_view stored) const {
    return textShown_ ? textShown_(stored) : stored;
  }

  // Pointer input, in stage coordinates.
  void pointerDown(Point p);
  void pointerMove(Point p);
  void pointerUp(Point p);
  // Ends a press whose release the window will never see (the focus went, or the button came
  // up outside it): no object under the pointer is released or tapped, since a release there
  // may act like a tap; the release anywhere still runs, so whoever listens for it ends its
  // work, and a drag stops where it is.
  void pointerCancel();
  Point pointer() const { return pointer_; }
  bool pointerIsDown() const { return pressTarget_.has_value(); }
  // The button held down now: the nearest button at or above the object pressed, while the
  // pointer is still over it and it is on the display; null otherwise. Drawn pressed.
  const DisplayObject* pressedButton() const;
  // A release anywhere on the stage, after the release of the object under the pointer.
  PointerSignal& releasedAnywhere() { return releasedAnywhere_; }

  // Moves `object` with the pointer, keeping the offset at which it was grabbed, its origin
  // clamped to `limits` (in its parent's coordinates), until stopped or the press ends.
  void startDrag(DisplayObject& object, Rect limits);
  void stopDrag();
  bool dragging() const { return drag_.has_value(); }

  // Swipe gestures: horizontal offset 1 (towards the right), -1 (towards the left), 0 otherwise.
  Signal<int>& swiped() { return swiped_; }
  void swipe(int offset) { swiped_.emit(offset); }

  // Hardware keys. While something takes typing (takeKeys), every key goes to it first, and a
  // key it takes goes no further. An Erase key that nothing takes is the back key: on a desktop
  // Backspace is the app's back wherever nothing is being typed. A back key whose default is not
  // prevented leaves the app (the loop quits).
  Signal<KeyEvent&>& keyPressed() { return keyPressed_; }
  void pressKey(Key key, std::string text = {});
  // `taker` answers whether it took the key. One owner at a time: a later one replaces it, and
  // releaseKeys lets go only of its own owner's.
  using KeyTaker = std::function<bool(const KeyEvent&)>;
  void takeKeys(std::string owner, KeyTaker taker);
  void releaseKeys(std::string_view owner);
  bool keysTaken() const { return static_cast<bool>(keyTaker_); }
  int defaultBackActions() const { return defaultBackActions_; }

  // The platform's memory collection; only counted here.
  void collectMemory() { ++memoryCollections_; }
  int memoryCollections() const { return memoryCollections_; }

  // Byte counts of the app's own artwork: all local, so loaded once the app is constructed.
  std::uint64_t ownBytesTotal() const { return ownBytes_; }
  std::uint64_t ownBytesLoaded() const { return ownBytes_; }
  void setOwnBytes(std::uint64_t bytes) { ownBytes_ = bytes; }

 private:
  struct Drag {
    DisplayObject* object;
    Point grabOffset;  // object origin minus pointer, in the parent's coordinates
    Rect limits;
  };
  // Kept from press to release; the object may be destroyed in between (a press handler that
  // changes the screen), and another may then be made at its address.
  struct PressTarget {
    DisplayObject* object;
    std::weak_ptr<const void> lifetime;
  };

  DisplayObject* hit(Point p);
  void bubble(DisplayObject* target, Point p, PointerSignal& (DisplayObject::*which)());
  bool onDisplay(const DisplayObject* object) const;

  EventLoop& loop_;
  double width_, height_;
  // Before the display tree, so that they outlive it: what the tree holds may let go of the
  // keys as it is destroyed.
  std::string keyOwner_;
  KeyTaker keyTaker_;
  Container root_{"root"};
  Container* screen_ = nullptr;
  std::vector<std::unique_ptr<DisplayObject>> retired_;
  Point pointer_{};
  std::optional<PressTarget> pressTarget_;
  std::optional<Drag> drag_;
  PointerSignal releasedAnywhere_;
  Signal<int> swiped_;
  Signal<KeyEvent&> keyPressed_;
  int defaultBackActions_ = 0;
  int memoryCollections_ = 0;
  std::uint64_t ownBytes_ = 1;
  TextShown textShown_;
};

}  // namespace platform
