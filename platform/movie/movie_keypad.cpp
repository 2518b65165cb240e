#include "platform/movie/movie_keypad.hpp"

#include <algorithm>
#include <utility>

#include "platform/display/container.hpp"
#include "platform/display/stage.hpp"
#include "platform/movie/movie_look.hpp"
#include "platform/movie/number_entry.hpp"

namespace platform {

MovieKeypad::MovieKeypad(Container& layer, Stage& stage, const MovieLook& look, FindField find,
                         Entered entered)
    : layer_(layer),
      stage_(stage),
      look_(look),
      find_(std::move(find)),
      entered_(std::move(entered)) {}

void MovieKeypad::open(const std::string& name, double width, double height) {
  NumberEntry* field = find_(name);
  if (!field) return;
  if (typingInto_ != name) close();
  field->type({});
  field->look().stroke = look_.fieldOpenBorder;
  typingInto_ = name;
  if (keypad_) return;
  keypad_ = layer_.add(makeKeypad(look_));
  // Beside the field, on the other half of the module, and no larger than the module.
  const Rect box = keypad_->bounds();
  double scale = std::min({1.0, width / (box.width + 20), height / (box.height + 20)});
  keypad_->setScale(scale, scale);
  double fieldCentre = field->x() + field->bounds().width / 2;
  double x = fieldCentre < width / 2 ? width - box.width * scale - 10 : 10;
  keypad_->setPosition(std::max(0.0, x), std::max(0.0, (height - box.height * scale) / 2));
  for (const auto& key : keypad_->children()) {
    std::string keyName = key->name();
    key->tapped().connect("key", [this, keyName](const PointerEvent&) { keyTapped(keyName); });
  }
}

void MovieKeypad::close() {
  if (NumberEntry* field = find_(typingInto_)) field->look().stroke = look_.fieldBorder;
  typingInto_.clear();
  if (keypad_) stage_.discard(*keypad_);
  keypad_ = nullptr;
}

void MovieKeypad::keepOnTop() {
  if (keypad_) layer_.bringToTop(*keypad_);
}

void MovieKeypad::keyTapped(std::string_view key) {
  NumberEntry* field = find_(typingInto_);
  if (!field) return close();
  if (key == "key_ok") {
    std::string name = typingInto_;
    std::string text = field->typed();
    close();
    entered_(name, text);
    return;
  }
  field->typeKey(key);
}

}  // namespace platform
