#include "platform/movie/movie_drag.hpp"

#include <algorithm>
#include <utility>

#include "platform/display/container.hpp"
#include "platform/display/stage.hpp"

namespace platform {

MovieDrag::MovieDrag(Container& layer, Stage& stage, std::string releaseHandler, FindObject find,
                     Dropped dropped)
    : layer_(layer),
      stage_(stage),
      releaseHandler_(std::move(releaseHandler)),
      find_(std::move(find)),
      dropped_(std::move(dropped)) {}

MovieDrag::~MovieDrag() {
  stage_.releasedAnywhere().disconnect(releaseHandler_);
  if (dragging_) stage_.stopDrag();
}

void MovieDrag::allow(std::string_view name, const DisplayObject& object, bool on) {
  if (on) {
    draggable_.emplace(name);
    return;
  }
  if (auto it = draggable_.find(name); it != draggable_.end()) draggable_.erase(it);
  if (dragging_ && dragging_->object == &object) end();
}

bool MovieDrag::pressed(const std::string& name, double width, double height) {
  noTapFor_.clear();
  if (!draggable_.contains(name)) return false;
  DisplayObject* object = find_(name);
  if (!object) return false;
  end();
  dragging_ = Dragging{name, object, {object->x(), object->y()}, width, height};
  layer_.bringToTop(*object);
  // The object's whole box stays on the module.
  double w = object->bounds().width * object->scaleX();
  double h = object->bounds().height * object->scaleY();
  stage_.startDrag(*object, {0, 0, std::max(0.0, width - w), std::max(0.0, height - h)});
  stage_.releasedAnywhere().connect(releaseHandler_,
                                    [this](const PointerEvent& event) { released(event.stage); });
  return true;
}

bool MovieDrag::tookTap(std::string_view name) {
  if (noTapFor_ != name) return false;
  noTapFor_.clear();
  return true;
}

void MovieDrag::forget(std::string_view name, const DisplayObject& object) {
  if (dragging_ && dragging_->object == &object) end();
  if (auto it = draggable_.find(name); it != draggable_.end()) draggable_.erase(it);
}

void MovieDrag::clear() {
  end();
  draggable_.clear();
  noTapFor_.clear();
}

void MovieDrag::released(Point stage) {
  stage_.releasedAnywhere().disconnect(releaseHandler_);
  if (!dragging_) return;
  Dragging drag = std::move(*dragging_);
  dragging_.reset();
  if (find_(drag.name) != drag.object) return;
  noTapFor_ = drag.name;
  Point at = layer_.globalToLocal(stage);
  if (!Rect{0, 0, drag.width, drag.height}.contains(at)) {
    drag.object->setPosition(drag.from.x, drag.from.y);
    return;
  }
  dropped_(drag.name, at);
}

void MovieDrag::end() {
  stage_.releasedAnywhere().disconnect(releaseHandler_);
  if (!dragging_) return;
  dragging_.reset();
  stage_.stopDrag();
}

}  // namespace platform
