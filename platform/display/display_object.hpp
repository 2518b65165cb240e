#pragma once
// The display tree. Every item on the display is a DisplayObject owned by its parent Container
// (unique ownership); the Stage's root container is the top. An object has a name, by which
// entry actions look it up, a position of its origin in its parent's coordinates, a scale, a
// visibility, and a local box (`bounds`, relative to its origin) that the pointer hits and the
// renderer fills with its `look`. Later children of a container stack above earlier ones.
//
// Pointer events go to the topmost visible object under the point and then bubble up through
// its ancestors; each object's signals are keyed by handler name, so an entry action that binds
// the same handler again changes nothing.

#include <memory>
#include <string>
#include <string_view>

#include "platform/display/geometry.hpp"
#include "platform/loop/signal.hpp"

namespace platform {

class Container;
class DisplayObject;

struct PointerEvent {
  Point stage;                   // pointer position in stage coordinates
  DisplayObject* target;         // the topmost object under the pointer
  DisplayObject* currentTarget;  // the object whose handler runs
};

using PointerSignal = Signal<const PointerEvent&>;

enum class Shape { None, Rect, RoundRect, Ellipse };

// How the renderer draws an object's box: plain artwork, no images needed.
struct Look {
  Shape shape = Shape::None;
  Color fill{};
  Color stroke{};
  double strokeWidth = 0;
  std::string caption;  // drawn centred in the box
  double fontSize = 16;
  Color textColor = Color::rgb(0x202020);
  // Drawn pressed while held, as a button is, though it is no button (a planet of the menu).
  bool pressable = false;
};

enum class Visibility { Hidden, Shown };

class DisplayObject {
 public:
  enum class Kind { Plain, Container, Button, TextField, ProgressBar, Clip, Picture };

  explicit DisplayObject(std::string name, Kind kind = Kind::Plain)
      : name_(std::move(name)), kind_(kind) {}
  virtual ~DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  Container* parent() const { return parent_; }

  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  void show() { visible_ = true; }
  void hide() { visible_ = false; }

  double x() const { return x_; }
  double y() const { return y_; }
  void setPosition(double x, double y) {
    x_ = x;
    y_ = y;
  }
  void setX(double x) { x_ = x; }
  void setY(double y) { y_ = y; }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  void setScale(double sx, double sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }

  const Rect& bounds() const { return bounds_; }
  void setBounds(Rect bounds) { bounds_ = bounds; }
  Look& look() { return look_; }
  const Look& look() const { return look_; }

  // Whether the pointer can land on this object itself (children are tested either way).
  bool hitEnabled() const { return hitEnabled_; }
  void setHitEnabled(bool enabled) { hitEnabled_ = enabled; }

  PointerSignal& pressed() { return pressed_; }
  PointerSignal& released() { return released_; }
  PointerSignal& tapped() { return tapped_; }

  // Visible, and every ancestor up to a root visible too.
  bool visibleOnDisplay() const;
  // True when the chain of parents reaches `root`.
  bool isUnder(const Container& root) const;
  // Coordinate conversions through every ancestor (scales, positions and windows).
  Point localToGlobal(Point local) const;
  Point globalToLocal(Point global) const;
  Point parentToLocal(Point p) const { return {(p.x - x_) / scaleX_, (p.y - y_) / scaleY_}; }
  Point localToParent(Point p) const { return {x_ + p.x * scaleX_, y_ + p.y * scaleY_}; }

  // The topmost visible object under `local` (in this object's coordinates), or null.
  virtual DisplayObject* hitTest(Point local);

  // Expires when the object is destroyed: for whoever keeps a reference from one event to a
  // later one without owning the object (the stage's press target).
  std::weak_ptr<const void> lifetime() const { return lifetime_; }

 private:
  friend class Container;
  std::string name_;
  Kind kind_;
  Container* parent_ = nullptr;
  bool visible_ = true;
  bool hitEnabled_ = true;
  double x_ = 0, y_ = 0;
  double scaleX_ = 1, scaleY_ = 1;
  Rect bounds_{};
  Look look_{};
  PointerSignal pressed_, released_, tapped_;
  std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};

}  // namespace platform
