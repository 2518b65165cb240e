#include "platform/display/stage.hpp"

#include <algorithm>
#include <utility>

namespace platform {

Stage::Stage(EventLoop& loop, double width, double height)
    : loop_(loop), width_(width), height_(height) {
  screen_ = root_.make<Container>("screen");
  loop_.setAfterEvent([this] { collect(); });
}

void Stage::setSize(double width, double height) {
  width_ = width;
  height_ = height;
}

Container& Stage::resetScreen() {
  auto fresh = std::make_unique<Container>("screen");
  Container* raw = fresh.get();
  if (auto old = root_.removeChild(*screen_)) retire(std::move(old));
  root_.insertChild(0, std::move(fresh));
  screen_ = raw;
  return *raw;
}

void Stage::discard(DisplayObject& object) {
  if (drag_ && drag_->object == &object) drag_.reset();
  if (Container* parent = object.parent())
    if (auto owned = parent->removeChild(object)) retire(std::move(owned));
}

void Stage::retire(std::unique_ptr<DisplayObject> object) {
  if (!object) return;
  // A drag of the object, or of anything inside it, ends with it.
  if (drag_ && !drag_->object->isUnder(root_)) drag_.reset();
  retired_.push_back(std::move(object));
}

DisplayObject* Stage::findVisible(std::string_view name) const {
  DisplayObject* found = nullptr;
  root_.forEachDescendant([&](DisplayObject& o) {
    if (o.name() == name && o.visibleOnDisplay()) found = &o;  // the last drawn is the topmost
  });
  return found;
}

bool Stage::onDisplay(const DisplayObject* object) const {
  return object && object->isUnder(root_);
}

DisplayObject* Stage::hit(Point p) {
  return root_.hitTest(p);
}

void Stage::bubble(DisplayObject* target, Point p, PointerSignal& (DisplayObject::*which)()) {
  // Collect the chain first: handlers may take objects off the display, which retires them
  // (alive until the event ends), so each step only checks that it is still on the display.
  std::vector<DisplayObject*> chain;
  for (DisplayObject* o = target; o; o = o->parent()) chain.push_back(o);
  for (DisplayObject* o : chain) {
    if (!onDisplay(o)) break;
    (o->*which)().emit(PointerEvent{p, target, o});
  }
}

const DisplayObject* Stage::pressedButton() const {
  if (!pressTarget_ || pressTarget_->lifetime.expired()) return nullptr;
  const DisplayObject* button = pressTarget_->object;
  while (button && button->kind() != DisplayObject::Kind::Button && !button->look().pressable)
    button = button->parent();
  if (!button || !onDisplay(button) || !button->visibleOnDisplay()) return nullptr;
  return button->bounds().contains(button->globalToLocal(pointer_)) ? button : nullptr;
}

void Stage::pointerDown(Point p) {
  pointer_ = p;
  DisplayObject* target = hit(p);
  pressTarget_ = PressTarget{target, target ? target->lifetime() : std::weak_ptr<const void>()};
  if (target) bubble(target, p, &DisplayObject::pressed);
}

void Stage::pointerMove(Point p) {
  pointer_ = p;
  if (!drag_) return;
  DisplayObject& o = *drag_->object;
  Point inParent = o.parent() ? o.parent()->globalToLocal(p) : p;
  const Rect& lim = drag_->limits;
  double x = std::clamp(inParent.x + drag_->grabOffset.x, lim.x, lim.x + lim.width);
  double y = std::clamp(inParent.y + drag_->grabOffset.y, lim.y, lim.y + lim.height);
  o.setPosition(x, y);
}

void Stage::pointerUp(Point p) {
  pointerMove(p);
  // A press target that is gone is no object at all, whatever now lives at its address.
  DisplayObject* pressed =
      pressTarget_ && !pressTarget_->lifetime.expired() ? pressTarget_->object : nullptr;
  pressTarget_.reset();
  DisplayObject* target = hit(p);
  if (target) bubble(target, p, &DisplayObject::released);
  releasedAnywhere_.emit(PointerEvent{p, target, nullptr});
  drag_.reset();
  if (target && target == pressed && onDisplay(target)) bubble(target, p, &DisplayObject::tapped);
}

void Stage::pointerCancel() {
  if (!pressTarget_) return;
  pressTarget_.reset();
  releasedAnywhere_.emit(PointerEvent{pointer_, nullptr, nullptr});
  drag_.reset();
}

void Stage::startDrag(DisplayObject& object, Rect limits) {
  Point inParent = object.parent() ? object.parent()->globalToLocal(pointer_) : pointer_;
  drag_ = Drag{&object, {object.x() - inParent.x, object.y() - inParent.y}, limits};
}

void Stage::stopDrag() {
  drag_.reset();
}

void Stage::pressKey(Key key, std::string text) {
  KeyEvent event{key, std::move(text)};
  if (keyTaker_) {
    // The taker may let go of the keys while it runs.
    KeyTaker taker = keyTaker_;
    if (taker(event)) return;
  }
  if (event.key == Key::Erase) event.key = Key::Back;
  key = event.key;
  keyPressed_.emit(event);
  if (key == Key::Back && !event.defaultPrevented) {
    ++defaultBackActions_;
    loop_.quit(0);
  }
}

void Stage::takeKeys(std::string owner, KeyTaker taker) {
  keyOwner_ = std::move(owner);
  keyTaker_ = std::move(taker);
}

void Stage::releaseKeys(std::string_view owner) {
  if (owner != keyOwner_) return;
  keyOwner_.clear();
  keyTaker_ = nullptr;
}

}  // namespace platform
