#include "tools/module-check/panel_band.hpp"

#include <algorithm>
#include <cstdio>

#include "art/art_kit.hpp"
#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_layer.hpp"
#include "tools/module-check/module_units.hpp"

namespace grade6::tools {

namespace {


const char* kindOf(const platform::DisplayObject& o) {
  switch (o.kind()) {
    case platform::DisplayObject::Kind::Button:
      return "button";
    case platform::DisplayObject::Kind::Picture:
      return "picture";
    case platform::DisplayObject::Kind::TextField:
      return o.bounds().empty() ? "label" : "number field";
    default:
      return "object";
  }
}

}  // namespace

double PanelBand::topInModule() {
  return (player_layout::kPanelHighestY - player_layout::kModuleY) / player_layout::kModuleScale;
}

void PanelBand::look() {
  const platform::Rect band{0, player_layout::kPanelHighestY, art::kStageWidth,
                            art::kStageHeight - player_layout::kPanelHighestY};
  for (const auto& child : layer_.children()) {
    const platform::DisplayObject& o = *child;
    if (o.name() == "animation" || o.name() == "keypad" || told_.contains(o.name())) continue;
    if (!o.visibleOnDisplay()) continue;
    // The box in the object's own units: its bounds, or for a label its text about its point.
    platform::Rect box = o.bounds();
    if (box.empty()) {
      auto* label = dynamic_cast<const platform::TextField*>(&o);
      if (!label) continue;
      box = extents_.centredBox(label->text(), o.look().fontSize, o.scaleY() * layer_.scaleY());
      if (box.empty()) continue;
    }
    const platform::Point a = o.localToGlobal({box.x, box.y});
    const platform::Point z = o.localToGlobal({box.x + box.width, box.y + box.height});
    const double top = std::min(a.y, z.y), bottom = std::max(a.y, z.y);
    const double left = std::min(a.x, z.x), right = std::max(a.x, z.x);
    if (bottom <= band.y || top >= band.y + band.height || right <= band.x ||
        left >= band.x + band.width)
      continue;
    told_.insert(o.name());
    const auto inModule = [&](double stageY) { return (stageY - layer_.y()) / layer_.scaleY(); };
    problems_.push_back(std::string(kindOf(o)) + " \"" + o.name() +
                        "\" lies under the player's panel (y " + units(inModule(top)) + " to " +
                        units(inModule(bottom)) + "; the panel covers y " + units(topInModule()) +
                        " and below)");
  }
}

}  // namespace grade6::tools
