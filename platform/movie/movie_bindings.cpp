// The module layer's side of the script API (ScriptBindings, module_script.hpp): the display
// objects the script makes on the layer, its sounds and its marks. The contract is the layer's
// (movie_layer.hpp); drags are MovieDrag's and the number fields' keypad MovieKeypad's.
#include "platform/movie/movie_layer.hpp"

#include <algorithm>

#include "platform/display/controls.hpp"
#include "platform/movie/number_entry.hpp"

namespace platform {

namespace {

// Script buttons are plain: a light box with a dark outline under their caption.
constexpr Color kButtonFill = Color::rgb(0xf0f0f0);
// Modules are read by children, a step away from the screen: script texts are drawn large.
constexpr double kScriptFontSize = 24;
constexpr Color kButtonStroke = Color::rgb(0x404040);

// A picture's frame when it is marked, in module units.
constexpr double kMarkFrame = 4;

}  // namespace

DisplayObject* MovieLayer::scriptObject(std::string_view name) const {
  for (DisplayObject* object : scriptObjects_)
    if (object->name() == name) return object;
  return nullptr;
}

NumberEntry* MovieLayer::numberEntry(std::string_view name) const {
  return dynamic_cast<NumberEntry*>(scriptObject(name));
}

bool MovieLayer::canAdd(std::string_view name) const {
  return scriptObject(name) || scriptObjects_.size() < kMaxScriptObjects;
}

std::size_t MovieLayer::textBytes(const DisplayObject* object) {
  // A number field's few characters are the keypad's, not the script's.
  if (!object || dynamic_cast<const NumberEntry*>(object)) return 0;
  if (auto* field = dynamic_cast<const TextField*>(object)) return field->text().size();
  return object->look().caption.size();
}

bool MovieLayer::roomForText(const DisplayObject* replaced, std::size_t bytes) {
  if (scriptTextBytes_ - textBytes(replaced) + bytes <= kMaxScriptTextBytes) return true;
  log_.write("Movie module " + moduleName_ +
             " script stopped: its labels and buttons would hold more than " +
             std::to_string(kMaxScriptTextBytes) + " bytes of text");
  dropScript();
  return false;
}

void MovieLayer::remove(std::string_view name) {
  DisplayObject* object = scriptObject(name);
  if (!object) return;
  drag_.forget(name, *object);
  if (keypad_.typesInto(name)) keypad_.close();
  scriptTextBytes_ -= textBytes(object);
  std::erase(scriptObjects_, object);
  stage_.discard(*object);
}

void MovieLayer::track(DisplayObject* object, const std::string& name) {
  scriptObjects_.push_back(object);
  keypad_.keepOnTop();
  object->pressed().connect("on_press", [this, name](const PointerEvent&) {
    if (drag_.pressed(name, width_, height_)) keypad_.keepOnTop();
  });
  object->tapped().connect("on_tap", [this, name](const PointerEvent&) {
    if (drag_.tookTap(name)) return;
    if (numberEntry(name)) return keypad_.open(name, width_, height_);
    runScript([&name](ModuleScript& s) { return s.onTap(name); });
  });
}

void MovieLayer::button(const std::string& name, Rect box, const std::string& label) {
  DisplayObject* existing = scriptObject(name);
  if (!roomForText(existing, label.size())) return;
  if (existing && existing->kind() == Kind::Button) {
    existing->setPosition(box.x, box.y);
    existing->setBounds({0, 0, box.width, box.height});
    scriptTextBytes_ += label.size() - existing->look().caption.size();
    existing->look().caption = label;
    return;
  }
  remove(name);
  auto* button = make<Button>(name, Rect{0, 0, box.width, box.height}, label);
  button->setPosition(box.x, box.y);
  button->look().fill = kButtonFill;
  button->look().stroke = kButtonStroke;
  button->look().strokeWidth = 1;
  button->look().fontSize = kScriptFontSize;
  track(button, name);
  scriptTextBytes_ += label.size();
}

void MovieLayer::label(const std::string& name, Point at, const std::string& text) {
  DisplayObject* existing = scriptObject(name);
  if (!roomForText(existing, text.size())) return;
  if (auto* field = dynamic_cast<TextField*>(existing);
      field && !dynamic_cast<NumberEntry*>(field)) {
    field->setPosition(at.x, at.y);
    scriptTextBytes_ += text.size() - field->text().size();
    field->setText(text);
    return;
  }
  remove(name);
  auto* field = make<TextField>(name, Rect{}, text);
  field->setPosition(at.x, at.y);
  field->look().fontSize = kScriptFontSize;
  scriptObjects_.push_back(field);
  keypad_.keepOnTop();
  scriptTextBytes_ += text.size();
}

const char* MovieLayer::picture(const std::string& name, const std::string& asset, Rect box) {
  auto image = pictures_.find(asset);
  if (image == pictures_.end()) return "no picture asset";
  if (!(box.width > 0 && box.height > 0)) return "a picture needs a width and a height for";
  auto* existing = dynamic_cast<Picture*>(scriptObject(name));
  if (!existing) {
    remove(name);
    existing = make<Picture>(name, image->second);
    track(existing, name);
  } else {
    existing->setImage(image->second);
  }
  existing->setPosition(box.x, box.y);
  existing->setScale(box.width / image->second->width, box.height / image->second->height);
  return nullptr;
}

const char* MovieLayer::move(std::string_view name, Point at) {
  DisplayObject* object = scriptObject(name);
  if (!object) return "no object";
  object->setPosition(at.x, at.y);
  return nullptr;
}

const char* MovieLayer::drag(std::string_view name, bool on) {
  DisplayObject* object = scriptObject(name);
  if (!object) return "no object";
  if (object->kind() != Kind::Button && object->kind() != Kind::Picture)
    return "only buttons and pictures can be dragged, not";
  drag_.allow(name, *object, on);
  return nullptr;
}

const char* MovieLayer::entry(const std::string& name, Rect box) {
  if (!(box.width > 0 && box.height > 0)) return "a number field needs a width and a height for";
  NumberEntry* field = numberEntry(name);
  if (!field) {
    remove(name);
    field = make<NumberEntry>(name, Rect{});
    field->look().fill = look_.fieldFill;
    field->look().stroke = look_.fieldBorder;
    field->look().strokeWidth = 2;
    field->look().textColor = look_.fieldText;
    field->look().fontSize = look_.fieldFontSize;
    track(field, name);
  }
  field->setPosition(box.x, box.y);
  field->setBounds({0, 0, box.width, box.height});
  return nullptr;
}

std::optional<std::string> MovieLayer::entryText(std::string_view name) const {
  if (NumberEntry* field = numberEntry(name)) return field->typed();
  return std::nullopt;
}

const char* MovieLayer::sound(std::string_view asset) {
  auto sound = sounds_.find(asset);
  if (sound == sounds_.end()) return "no sound asset";
  if (sound_) soundStarted(sound_->play(sound->first, sound->second));
  return nullptr;
}

const char* MovieLayer::mark(std::string_view name, Mark mark) {
  DisplayObject* object = scriptObject(name);
  if (!object) return "no object";
  const bool none = mark == Mark::None;
  const Color colour = mark == Mark::Right ? look_.right : look_.wrong;
  Look& look = object->look();
  if (dynamic_cast<NumberEntry*>(object)) {
    look.fill = none ? look_.fieldFill : colour;
  } else if (object->kind() == Kind::Button) {
    look.fill = none ? kButtonFill : colour;
  } else if (object->kind() == Kind::Picture) {
    look.shape = none ? Shape::None : Shape::Rect;
    look.stroke = colour;
    look.strokeWidth = kMarkFrame / std::max(1e-6, std::min(object->scaleX(), object->scaleY()));
  } else {
    look.textColor = none ? Look{}.textColor : colour;
  }
  if (!none && sound_) soundStarted(sound_->play(mark == Mark::Right ? "right" : "wrong"));
  return nullptr;
}

void MovieLayer::silence() {
  if (sound_)
    for (SoundInstance instance : playingSounds_) sound_->stop(instance);
  playingSounds_.clear();
}

void MovieLayer::soundStarted(SoundInstance instance) {
  if (instance == 0) return;
  if (playingSounds_.size() == kMaxPlayingSounds) {
    sound_->stop(playingSounds_.front());
    playingSounds_.pop_front();
  }
  playingSounds_.push_back(instance);
}

// The answer sounds are the app's and play on to their end.
void MovieLayer::releaseSounds() {
  if (sound_)
    for (const auto& [name, sound] : sounds_) sound_->release(*sound);
  sounds_.clear();
  playingSounds_.clear();
}

void MovieLayer::evaluate(const std::array<double, 8>& values) {
  host_.evaluate(values);
}

void MovieLayer::home() {
  host_.home();
}

void MovieLayer::print(std::string_view text) {
  log_.write("Movie module " + moduleName_ + ": " + std::string(text));
}

}  // namespace platform
