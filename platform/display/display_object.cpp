/*
 * Walks the chain of parents to answer visibility and ancestry and to convert points between an
 * object and the display. The two conversions undo each other step by step, given non-zero scales.
 */
#include "platform/display/display_object.hpp"

#include "platform/display/container.hpp"

namespace platform {

bool DisplayObject::visibleOnDisplay() const {
  for (const DisplayObject* o = this; o; o = o->parent_)
    if (!o->visible_) return false;
  return true;
}

bool DisplayObject::isUnder(const Container& root) const {
  for (const DisplayObject* o = this; o; o = o->parent_)
    if (o == &root) return true;
  return false;
}

Point DisplayObject::localToGlobal(Point p) const {
  for (const DisplayObject* o = this; o; o = o->parent_) {
    if (o != this) {
      // `p` is now in o's content coordinates; a window shifts them.
      if (auto* c = dynamic_cast<const Container*>(o); c && c->window()) {
        // Undoes the window's shift before o's own scale and position apply: with a window at x
        // 100, content x 110 becomes 10.
        p.x -= c->window()->x;
        p.y -= c->window()->y;
      }
    }
    p = o->localToParent(p);
  }
  return p;
}

Point DisplayObject::globalToLocal(Point p) const {
  std::vector<const DisplayObject*> chain;
  for (const DisplayObject* o = this; o; o = o->parent_) chain.push_back(o);
  // Goes from the root down, so each step receives its parent's content coordinates.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    p = (*it)->parentToLocal(p);
    // The object's own window is left out, as in localToGlobal().
    if (*it != this)
      if (auto* c = dynamic_cast<const Container*>(*it); c && c->window()) {
        p.x += c->window()->x;
        p.y += c->window()->y;
      }
  }
  return p;
}

DisplayObject* DisplayObject::hitTest(Point local) {
  if (!visible_ || !hitEnabled_ || bounds_.empty()) return nullptr;
  return bounds_.contains(local) ? this : nullptr;
}

}  // namespace platform
