#include "lessons/encouragement_place.hpp"

#include <vector>

#include "lessons/free_place.hpp"
#include "platform/display/controls.hpp"
#include "platform/display/stage.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/render/drawn_boxes.hpp"

namespace grade6 {

namespace {

using platform::DisplayObject;

bool showsText(const DisplayObject& o) {
  if (auto* field = dynamic_cast<const platform::TextField*>(&o)) return !field->text().empty();
  return !o.look().caption.empty();
}

// Shapes and pictures that take no taps and say nothing are what the rest lies on: a screen's
// backdrop (the player's page), a module's animation.
bool underlay(const DisplayObject& o) {
  const auto kind = o.kind();
  return !o.hitEnabled() && !showsText(o) &&
         (kind == DisplayObject::Kind::Plain || kind == DisplayObject::Kind::Picture);
}

void collect(const platform::Stage& stage, const DisplayObject& o, const DisplayObject& except,
             platform::DrawnBoxes& boxes, std::vector<platform::Rect>& taken) {
  if (!o.visible() || &o == &except) return;
  if (!underlay(o))
    if (platform::Rect box = boxes.onStage(stage, o); !box.empty()) taken.push_back(box);
  if (auto* container = dynamic_cast<const platform::Container*>(&o))
    for (const auto& child : container->children()) collect(stage, *child, except, boxes, taken);
}

}  // namespace

EncouragementPlace::EncouragementPlace() = default;
EncouragementPlace::~EncouragementPlace() = default;

void EncouragementPlace::place(const platform::Stage& stage, platform::MovieLayer& layer) {
  if (!boxes_) boxes_ = std::make_unique<platform::DrawnBoxes>();
  std::vector<platform::Rect> taken;
  collect(stage, stage.root(), layer, *boxes_, taken);
  const Placement p = freePlace({0, 0, stage.width(), stage.height()}, layer.moduleWidth(),
                                layer.moduleHeight(), taken, {kMaxScale, kMinScale, kGap});
  layer.setScale(p.scale, p.scale);
  layer.setPosition(p.x, p.y);
}

}  // namespace grade6
