#include "platform/movie/movie_keypad.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "platform/display/container.hpp"
#include "platform/display/controls.hpp"
#include "platform/display/stage.hpp"
#include "platform/movie/keypad_place.hpp"
#include "platform/movie/movie_look.hpp"
#include "platform/movie/number_entry.hpp"
#include "platform/render/text_extents.hpp"

namespace platform {

namespace {

// Kept between the keypad and what it keeps clear of, and between it and the module's edge.
constexpr double kMargin = 10;
constexpr double kClearGap = 4;
// The keys' side at the keypad's own size (makeKeypad).
constexpr double kKeySide = 64;

std::string uniqueOwner() {
  static std::atomic<std::uint64_t> serial{0};
  return "movie keypad " + std::to_string(++serial);
}

// The next code point of `text` from `at`, which moves past it; 0 for a broken sequence.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xe  ? 3
                     : (lead >> 3) == 0x1e ? 4
                                           : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return 0;
  }
  char32_t c = length == 1 ? lead : lead & (0x7f >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) >> 6) != 0x2) {
      ++at;
      return 0;
    }
    c = (c << 6) | (byte(at + i) & 0x3f);
  }
  at += length;
  return c;
}

// The key a typed character stands for: ASCII, Persian and Arabic digits, both decimal
// separators, the slash, both minus signs and the space; empty for anything else.
std::string_view keyForCodePoint(char32_t c) {
  if (c >= U'۰' && c <= U'۹') return keyFor(static_cast<char>('0' + (c - U'۰')));
  if (c >= U'٠' && c <= U'٩') return keyFor(static_cast<char>('0' + (c - U'٠')));
  if (c == U'٫') return keyFor('.');
  if (c == U'−') return keyFor('-');
  if (c < 0x80) return keyFor(static_cast<char>(c));
  return {};
}

}  // namespace

MovieKeypad::MovieKeypad(Container& layer, Stage& stage, const MovieLook& look, FindField find,
                         Entered entered)
    : layer_(layer),
      stage_(stage),
      look_(look),
      find_(std::move(find)),
      entered_(std::move(entered)),
      keyOwner_(uniqueOwner()) {}

MovieKeypad::~MovieKeypad() {
  stage_.releaseKeys(keyOwner_);
}

void MovieKeypad::open(const std::string& name, double width, double height) {
  NumberEntry* field = find_(name);
  if (!field) return;
  if (typingInto_ != name) close();
  field->type({});
  // What it was marked for is gone with what was typed.
  field->look().fill = look_.fieldFill;
  field->look().stroke = look_.fieldOpenBorder;
  typingInto_ = name;
  if (keypad_) return;
  keypad_ = layer_.add(makeKeypad(look_));
  stage_.takeKeys(keyOwner_, [this](const KeyEvent& event) { return keyPressed(event); });

  // Beside the field, on the other half of the module, no larger than the module, and clear of
  // what the pupil reads.
  const Rect box = keypad_->bounds();
  const double largest =
      std::min({1.0, width / (box.width + 2 * kMargin), height / (box.height + 2 * kMargin)});
  const double onStage = std::fabs(layer_.localToGlobal({0, 1}).y - layer_.localToGlobal({0, 0}).y);
  const double smallest = onStage > 0 ? look_.smallestKey / (kKeySide * onStage) : largest;
  const double fieldCentre = field->x() + field->bounds().width / 2;
  const Point usual{fieldCentre < width / 2 ? width - box.width * largest - kMargin : kMargin,
                    (height - box.height * largest) / 2};
  std::vector<Rect> hard, soft;
  keepClear(*field, hard, soft);
  const KeypadSpot spot = placeKeypad({0, 0, width, height}, box.width, box.height,
                                      {std::max(0.0, usual.x), std::max(0.0, usual.y)}, largest,
                                      std::min(smallest, largest), hard, soft, kClearGap);
  keypad_->setScale(spot.scale, spot.scale);
  keypad_->setPosition(spot.x, spot.y);
  for (const auto& key : keypad_->children()) {
    if (key->kind() != DisplayObject::Kind::Button) continue;
    std::string keyName = key->name();
    key->tapped().connect("key", [this, keyName](const PointerEvent&) { keyTapped(keyName); });
  }
}

void MovieKeypad::close() {
  if (NumberEntry* field = find_(typingInto_)) field->look().stroke = look_.fieldBorder;
  typingInto_.clear();
  stage_.releaseKeys(keyOwner_);
  if (keypad_) stage_.discard(*keypad_);
  keypad_ = nullptr;
}

void MovieKeypad::keepOnTop() {
  if (keypad_) layer_.bringToTop(*keypad_);
}

void MovieKeypad::keyTapped(std::string_view key) {
  NumberEntry* field = find_(typingInto_);
  if (!field) return close();
  field->look().stroke = look_.fieldOpenBorder;
  if (key == "key_ok") {
    if (!field->complete()) {
      field->look().stroke = look_.wrong;
      return;
    }
    std::string name = typingInto_;
    std::string text = field->typed();
    close();
    entered_(name, text);
    return;
  }
  field->typeKey(key);
}

bool MovieKeypad::keyPressed(const KeyEvent& event) {
  switch (event.key) {
    case Key::Back:
      close();
      return true;
    case Key::Erase:
      keyTapped("key_del");
      return true;
    case Key::Enter:
      keyTapped("key_ok");
      return true;
    case Key::Text:
      for (std::size_t at = 0; at < event.text.size();) {
        std::string_view key = keyForCodePoint(nextCodePoint(event.text, at));
        if (!key.empty()) keyTapped(key);
      }
      return true;
    default:
      return false;
  }
}

Rect MovieKeypad::inLayer(const DisplayObject& object, const Rect& local) const {
  const Point a = layer_.globalToLocal(object.localToGlobal({local.x, local.y}));
  const Point z =
      layer_.globalToLocal(object.localToGlobal({local.x + local.width, local.y + local.height}));
  return {std::min(a.x, z.x), std::min(a.y, z.y), std::fabs(z.x - a.x), std::fabs(z.y - a.y)};
}

void MovieKeypad::keepClear(const NumberEntry& field, std::vector<Rect>& hard,
                            std::vector<Rect>& soft) {
  hard.push_back(inLayer(field, field.bounds()));
  // The script's labels: a label's box is its text, centred on its point.
  const double onStage = std::fabs(layer_.localToGlobal({0, 1}).y - layer_.localToGlobal({0, 0}).y);
  for (const auto& child : layer_.children()) {
    auto* label = dynamic_cast<const TextField*>(child.get());
    if (!label || dynamic_cast<const NumberEntry*>(label) || !label->visible() ||
        label->text().empty())
      continue;
    if (!extents_) extents_ = std::make_unique<TextExtents>();
    const Rect text = extents_->centredBox(label->text(), label->look().fontSize,
                                           label->scaleY() * (onStage > 0 ? onStage : 1));
    soft.push_back(inLayer(*label, text));
  }
  // What the app shows over the module: everything above it, on the way up to the stage.
  for (const DisplayObject* below = &layer_; below->parent(); below = below->parent()) {
    const auto& siblings = below->parent()->children();
    auto above = std::find_if(siblings.begin(), siblings.end(),
                              [below](const auto& child) { return child.get() == below; });
    for (++above; above != siblings.end(); ++above) {
      const DisplayObject& object = **above;
      if (object.visible() && !object.bounds().empty())
        hard.push_back(inLayer(object, object.bounds()));
    }
  }
}

}  // namespace platform
