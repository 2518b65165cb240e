#pragma once
// A display object that holds children, in stacking order (the last one on top). A container
// may show only a window of its content: the rectangle of its own coordinates that starts at
// the window's origin, drawn at the container's origin and clipped to the window's size.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/display_object.hpp"

namespace platform {

class Container : public DisplayObject {
 public:
  explicit Container(std::string name) : DisplayObject(std::move(name), Kind::Container) {}

  // Puts `child` on top; returns it for further set-up.
  template <class T>
  T* add(std::unique_ptr<T> child) {
    T* raw = child.get();
    addChild(std::move(child));
    return raw;
  }
  template <class T, class... Args>
  T* make(Args&&... args) {
    return add(std::make_unique<T>(std::forward<Args>(args)...));
  }
  void addChild(std::unique_ptr<DisplayObject> child);
  // Puts `child` at `index` of the stacking order (0 is the bottom).
  void insertChild(std::size_t index, std::unique_ptr<DisplayObject> child);
  // Moves a child that is already here (or elsewhere in the tree) to the top of this container.
  void bringToTop(DisplayObject& child);
  // Takes a direct child off; null when `child` is not one.
  std::unique_ptr<DisplayObject> removeChild(DisplayObject& child);

  const std::vector<std::unique_ptr<DisplayObject>>& children() const { return children_; }
  // The direct child of that name (the topmost one if several), or null.
  DisplayObject* child(std::string_view name) const;
  // Depth-first from the top of the stacking order: the topmost descendant of that name.
  DisplayObject* find(std::string_view name) const;
  template <class T>
  T* findAs(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }
  // Every descendant in drawing order (bottom first).
  void forEachDescendant(const std::function<void(DisplayObject&)>& visit) const;

  const std::optional<Rect>& window() const { return window_; }
  void setWindow(Rect window) { window_ = window; }
  void clearWindow() { window_.reset(); }

  DisplayObject* hitTest(Point local) override;

 private:
  std::vector<std::unique_ptr<DisplayObject>> children_;
  std::optional<Rect> window_;
};

}  // namespace platform
