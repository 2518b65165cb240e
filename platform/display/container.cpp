/*
 * Keeps a container's children and answers name searches and hit tests over them. The list runs
 * from bottom to top, so lookups walk it backwards to meet the topmost child first, while visiting
 * in drawing order walks it forwards. Adding and removing keep each child's parent_ in step with
 * the list that owns it.
 */
#include "platform/display/container.hpp"

#include <algorithm>
#include <cassert>

namespace platform {

void Container::addChild(std::unique_ptr<DisplayObject> child) {
  assert(child && !child->parent_);
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void Container::insertChild(std::size_t index, std::unique_ptr<DisplayObject> child) {
  assert(child && !child->parent_);
  child->parent_ = this;
  // An index past the end means the top: 9 with three children inserts at 3.
  children_.insert(
      children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())),
      std::move(child));
}

void Container::bringToTop(DisplayObject& child) {
  std::unique_ptr<DisplayObject> owned;
  // Works across containers, since the child's current parent gives up ownership. A child without
  // a parent, such as a root, breaks the precondition.
  if (child.parent_) owned = child.parent_->removeChild(child);
  assert(owned);
  addChild(std::move(owned));
}

std::unique_ptr<DisplayObject> Container::removeChild(DisplayObject& child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& owned) { return owned.get() == &child; });
  if (it == children_.end()) return nullptr;
  // Ownership is moved out before the erase, which would otherwise destroy the child.
  std::unique_ptr<DisplayObject> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

DisplayObject* Container::child(std::string_view name) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if ((*it)->name() == name) return it->get();
  return nullptr;
}

DisplayObject* Container::find(std::string_view name) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if ((*it)->name() == name) return it->get();
    // A container's contents are searched before the siblings beneath it, so a deep match higher
    // in the stack wins over a direct child lower down.
    if (auto* c = dynamic_cast<Container*>(it->get()))
      if (auto* found = c->find(name)) return found;
  }
  return nullptr;
}

void Container::forEachDescendant(const std::function<void(DisplayObject&)>& visit) const {
  // The visitor must not add or remove children here, as that would invalidate the iteration.
  for (const auto& c : children_) {
    visit(*c);
    if (auto* sub = dynamic_cast<Container*>(c.get())) sub->forEachDescendant(visit);
  }
}

DisplayObject* Container::hitTest(Point local) {
  if (!visible()) return nullptr;
  Point content = local;
  if (window_) {
    if (!Rect{0, 0, window_->width, window_->height}.contains(local)) return nullptr;
    // With a window at x 100, a local x of 10 falls on content x 110.
    content.x += window_->x;
    content.y += window_->y;
  }
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    DisplayObject& c = **it;
    if (auto* hit = c.hitTest(c.parentToLocal(content))) return hit;
  }
  // The container's own box is tried last, with the unshifted point, because its bounds do not
  // scroll with the window.
  return DisplayObject::hitTest(local);
}

}  // namespace platform
