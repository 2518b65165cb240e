#include "tools/module-check/text_fit.hpp"

#include <algorithm>
#include <cstdio>

#include "art/art_kit.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/render/math_text.hpp"
#include "tools/module-check/module_units.hpp"

namespace grade6::tools {

namespace {


// Past its box by more than a rounding of the layout's whole units.
constexpr double kSlack = 1;

}  // namespace

void TextFit::tell(std::string line) {
  if (told_.insert(line).second) problems_.push_back(std::move(line));
}

void TextFit::look() {
  for (const auto& child : layer_.children()) {
    const platform::DisplayObject& o = *child;
    if (o.name() == "animation" || o.name() == "keypad" || !o.visibleOnDisplay()) continue;
    const char* kind = nullptr;
    const std::string* text = nullptr;
    if (o.kind() == platform::DisplayObject::Kind::Button) {
      kind = "button", text = &o.look().caption;
    } else if (auto* field = dynamic_cast<const platform::TextField*>(&o)) {
      kind = o.bounds().empty() ? "label" : "number field", text = &field->text();
    }
    if (!text || text->empty()) continue;
    const std::string name = std::string(kind) + " \"" + o.name() + "\"";

    for (const std::string& broken : platform::brokenFractions(*text))
      tell(name + " writes a fraction with an empty part: \"" + broken + "\"");

    const double scale = o.scaleY() * layer_.scaleY();
    const double size = o.look().fontSize;
    const platform::Rect& box = o.bounds();
    if (box.empty()) {
      // Drawn about its point, it may reach past the module, not past the screen.
      const platform::Rect drawn = extents_.centredBox(*text, size, scale);
      const double left = o.x() + drawn.x * o.scaleX(), right = left + drawn.width * o.scaleX();
      const double screenLeft = -layer_.x() / layer_.scaleX();
      const double screenRight = (art::kStageWidth - layer_.x()) / layer_.scaleX();
      if (left < screenLeft - kSlack || right > screenRight + kSlack)
        tell(name + " reaches past the screen's edge with \"" + *text + "\" (x " + units(left) +
             " to " + units(right) + "; the screen shows x " + units(screenLeft) + " to " +
             units(screenRight) + ")");
      continue;
    }
    // What it paints within the box, and each expression on one line of it.
    const platform::Rect ink = extents_.inkIn(*text, size, box, scale);
    double wide = 0;
    for (const platform::MathRun& run : platform::mathRuns(*text))
      wide =
          std::max(wide, extents_
                             .inkIn(std::string_view(*text).substr(run.begin, run.end - run.begin),
                                    size, {}, scale)
                             .width);
    if (wide > box.width + kSlack || ink.x < box.x - kSlack || ink.y < box.y - kSlack ||
        ink.x + ink.width > box.x + box.width + kSlack ||
        ink.y + ink.height > box.y + box.height + kSlack)
      tell(name + " cannot hold its text \"" + *text + "\" (it takes " +
           units(std::max(wide, ink.width)) + " x " + units(ink.height) + "; the box is " +
           units(box.width) + " x " + units(box.height) + ")");
  }
}

}  // namespace grade6::tools
