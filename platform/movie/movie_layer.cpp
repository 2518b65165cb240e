#include "platform/movie/movie_layer.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "platform/display/controls.hpp"
#include "platform/movie/movie_document.hpp"
#include "platform/movie/vector_animation.hpp"
#include "platform/picture/picture_loader.hpp"
#include "platform/sound/sound_decoder.hpp"

namespace platform {

struct MovieLayer::Pending {
  struct Sound {
    std::string name;
    SoundFormat format;
    std::vector<std::uint8_t> bytes;  // let go of once decoded
  };

  double width;
  double height;
  int frameCount;
  std::string script;
  std::map<std::string, std::shared_ptr<const Image>, std::less<>> pictures;
  std::map<std::string, std::shared_ptr<const DecodedSound>, std::less<>> sounds;
  // The sound assets in the document's order; those before `nextSound` are in `sounds`.
  std::vector<Sound> toDecode;
  std::size_t nextSound = 0;
  std::unique_ptr<SoundDecoder> decoder;  // of toDecode[nextSound], once begun
  std::size_t soundBytes = 0;             // of `sounds`
};

namespace {

// Script buttons are plain: a light box with a dark outline under their caption.
constexpr Color kButtonFill = Color::rgb(0xf0f0f0);
// Modules are read by children, a step away from the screen: script texts are drawn large.
constexpr double kScriptFontSize = 24;
constexpr Color kButtonStroke = Color::rgb(0x404040);

// A picture's frame when it is marked, in module units.
constexpr double kMarkFrame = 4;

std::string uniqueHandler(const char* what) {
  static std::atomic<std::uint64_t> serial{0};
  return "movie layer " + std::to_string(++serial) + " " + what;
}

// A text field hit by a tap anywhere in its box; keeps the ASCII text typed and shows it in
// Persian digits.
class NumberEntry final : public TextField {
 public:
  NumberEntry(std::string name, Rect bounds) : TextField(std::move(name), bounds) {
    setHitEnabled(true);
    look().shape = Shape::RoundRect;
  }
  const std::string& typed() const { return typed_; }
  void type(std::string typed) {
    typed_ = std::move(typed);
    setText(persianNumber(typed_));
  }

 private:
  std::string typed_;
};

bool isSeparator(char c) {
  return c == '.' || c == '/';
}

// The host's count in whole seconds, anything not a number as 0.
int wholeSeconds(double seconds) {
  return std::isfinite(seconds) ? static_cast<int>(std::clamp(std::floor(seconds), -1e9, 1e9)) : 0;
}

}  // namespace

MovieLayer::MovieLayer(std::string name, EventLoop& loop, Stage& stage, DebugLog& log,
                       MovieHost& host, ModuleScript::Limits limits)
    : Container(std::move(name)),
      loop_(loop),
      stage_(stage),
      log_(log),
      host_(host),
      limits_(limits),
      tickHandler_(uniqueHandler("frame")),
      releaseHandler_(uniqueHandler("release")) {}

MovieLayer::~MovieLayer() {
  if (readyTimeout_) loop_.clearTimeout(*readyTimeout_);
  loop_.frameTicked().disconnect(tickHandler_);
  stage_.releasedAnywhere().disconnect(releaseHandler_);
  if (dragging_) stage_.stopDrag();
  releaseSounds();
}

void MovieLayer::load(std::string_view bytes, std::string moduleName) {
  unload();
  moduleName_ = std::move(moduleName);
  auto refuse = [&](const std::string& why) {
    log_.write("Movie module " + moduleName_ + " not loaded: " + why);
  };

  if (bytes.size() > kMaxDocumentBytes)
    return refuse("larger than " + std::to_string(kMaxDocumentBytes) + " bytes");
  auto doc = parseMovieDocument(bytes);
  if (!doc) return refuse(doc.error());
  int frameCount = doc->frames;
  if (doc->animation) {
    auto animation = VectorAnimation::create(*doc->animation, doc->width, doc->height);
    if (!animation) return refuse(animation.error());
    animation_ = std::move(animation.value());
    frameCount = animation_->frameCount();
  }

  auto pending = std::make_unique<Pending>();
  pending->width = doc->width;
  pending->height = doc->height;
  pending->frameCount = frameCount;
  pending->script = std::move(doc->script);
  for (MovieDocument::Asset& asset : doc->assets) {
    if (asset.kind == MovieDocument::Asset::Kind::Picture) {
      auto image = decodePicture(asset.bytes);
      if (!image) {
        animation_.reset();
        return refuse("the asset \"" + asset.name + "\" cannot be decoded: " + image.error());
      }
      pending->pictures.emplace(asset.name, std::move(*image));
      continue;
    }
    pending->toDecode.push_back({asset.name,
                                 asset.kind == MovieDocument::Asset::Kind::OggSound
                                     ? SoundFormat::OggVorbis
                                     : SoundFormat::Wav,
                                 std::move(asset.bytes)});
  }
  pending_ = std::move(pending);
  state_ = State::Loading;
  if (decodeSounds() != Decoding::Refused) finishLoading();
}

void MovieLayer::finishLoading() {
  // Unloading clears this timeout, so it only ever finds its own module pending.
  readyTimeout_ = loop_.setTimeout(0, [this] {
    readyTimeout_.reset();
    switch (pending_->nextSound < pending_->toDecode.size() ? decodeSounds() : Decoding::Done) {
      case Decoding::Refused:
        return;
      case Decoding::More:
        return finishLoading();
      case Decoding::Done:
        return becomeReady();
    }
  });
}

MovieLayer::Decoding MovieLayer::decodeSounds() {
  Pending& p = *pending_;
  std::size_t work = 0;
  while (p.nextSound < p.toDecode.size() && work < kSoundWorkPerEvent) {
    Pending::Sound& asset = p.toDecode[p.nextSound];
    if (!p.decoder) {
      auto made = SoundDecoder::create(asset.bytes, asset.format, kMaxSoundBytes - p.soundBytes);
      if (!made) return refuseSound(asset.name, made.error());
      p.decoder = std::move(*made);
      work += kSoundStartWork;
    }
    auto decoded = p.decoder->decode(kSoundWorkPerEvent - std::min(work, kSoundWorkPerEvent));
    if (!decoded) return refuseSound(asset.name, decoded.error());
    work += *decoded;
    if (!p.decoder->done()) continue;
    std::shared_ptr<const DecodedSound> sound = p.decoder->take();
    p.decoder.reset();
    asset.bytes = {};
    p.soundBytes += sound->bytes();
    p.sounds.emplace(asset.name, std::move(sound));
    ++p.nextSound;
  }
  return p.nextSound < p.toDecode.size() ? Decoding::More : Decoding::Done;
}

MovieLayer::Decoding MovieLayer::refuseSound(const std::string& asset, const std::string& why) {
  const bool inAll = pending_->soundBytes > 0 && why.starts_with("decodes to more than");
  log_.write("Movie module " + moduleName_ + " not loaded: " +
             (inAll ? "the sounds decode to more than " + std::to_string(kMaxSoundBytes >> 20) +
                          " MiB in all"
                    : "the asset \"" + asset + "\" " + why));
  pending_.reset();
  animation_.reset();
  state_ = State::Empty;
  return Decoding::Refused;
}

void MovieLayer::load(std::span<const std::uint8_t> bytes, std::string moduleName) {
  load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
       std::move(moduleName));
}

void MovieLayer::becomeReady() {
  assert(state_ == State::Loading && pending_);
  std::uint64_t generation = generation_;
  Pending pending = std::move(*pending_);
  pending_.reset();

  state_ = State::Ready;
  width_ = pending.width;
  height_ = pending.height;
  frameCount_ = pending.frameCount;
  pictures_ = std::move(pending.pictures);
  sounds_ = std::move(pending.sounds);
  frame_ = 1;
  playing_ = true;
  entered_ = true;
  toldSeconds_ = wholeSeconds(host_.elapsed());
  setBounds({0, 0, width_, height_});
  if (animation_) {
    auto picture = std::make_unique<Picture>("animation", animation_->image());
    picture->setHitEnabled(false);
    picture_ = picture.get();
    insertChild(0, std::move(picture));
    showFrame();
  }
  loop_.frameTicked().connect(tickHandler_, [this] { frameTicked(); });

  if (!pending.script.empty()) {
    auto script = ModuleScript::create(pending.script, moduleName_, *this, limits_);
    if (!script) {
      log_.write("Movie module " + moduleName_ + " script stopped: " + script.error());
    } else {
      script_ = std::move(script.value());
      runScript([](ModuleScript& s) { return s.run(); });
    }
  }
  // The script's top level may have unloaded its own module.
  if (generation != generation_) return;
  loaded_.emit();
}

void MovieLayer::frameTicked() {
  if (!ready()) return;
  std::uint64_t generation = generation_;
  tellSeconds();
  // on_second may have unloaded its own module.
  if (generation != generation_ || !ready()) return;
  if (entered_) {
    entered_ = false;
  } else if (playing_ && frame_ < frameCount_) {
    ++frame_;
    showFrame();
  } else {
    playing_ = false;
    return;
  }
  if (frame_ >= frameCount_) playing_ = false;
  int frame = frame_;
  runScript([frame](ModuleScript& s) { return s.onFrame(frame); });
}

void MovieLayer::tellSeconds() {
  const int seconds = wholeSeconds(host_.elapsed());
  if (seconds == toldSeconds_) return;
  toldSeconds_ = seconds;
  runScript([seconds](ModuleScript& s) { return s.onSecond(seconds); });
}

void MovieLayer::showFrame() {
  if (animation_) animation_->render(frame_);
}

void MovieLayer::stop() {
  if (ready()) playing_ = false;
}

void MovieLayer::play() {
  if (ready()) playing_ = true;
}

void MovieLayer::go(int frame) {
  if (!ready()) return;
  frame_ = std::clamp(frame, 1, frameCount_);
  entered_ = true;
  playing_ = true;
  showFrame();
}

void MovieLayer::unload() {
  ++generation_;
  if (readyTimeout_) {
    loop_.clearTimeout(*readyTimeout_);
    readyTimeout_.reset();
  }
  pending_.reset();
  loop_.frameTicked().disconnect(tickHandler_);
  dropScript();
  endDrag();
  closeKeypad();
  // Retired rather than destroyed: a tap handler of one of them may be running.
  for (DisplayObject* object : scriptObjects_) stage_.discard(*object);
  scriptObjects_.clear();
  scriptTextBytes_ = 0;
  draggable_.clear();
  noTapFor_.clear();
  releaseSounds();
  pictures_.clear();
  if (picture_) stage_.discard(*picture_);
  picture_ = nullptr;
  animation_.reset();

  state_ = State::Empty;
  width_ = height_ = 0;
  frameCount_ = frame_ = 0;
  playing_ = entered_ = false;
  setBounds({});
}

void MovieLayer::dropScript() {
  if (!script_) return;
  script_->detach();
  if (scriptDepth_ > 0)
    finishing_ = std::move(script_);
  else
    script_.reset();
}

template <class Call>
void MovieLayer::runScript(Call call) {
  if (!script_) return;
  ModuleScript* script = script_.get();
  ++scriptDepth_;
  Status status = call(*script);
  --scriptDepth_;
  if (!status && script_.get() == script) {
    log_.write("Movie module " + moduleName_ + " script stopped: " + status.error());
    dropScript();
  }
  if (scriptDepth_ == 0) finishing_.reset();
}

DisplayObject* MovieLayer::scriptObject(std::string_view name) const {
  for (DisplayObject* object : scriptObjects_)
    if (object->name() == name) return object;
  return nullptr;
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
  if (dragging_ && dragging_->object == object) endDrag();
  if (typingInto_ == name) closeKeypad();
  if (auto it = draggable_.find(name); it != draggable_.end()) draggable_.erase(it);
  scriptTextBytes_ -= textBytes(object);
  std::erase(scriptObjects_, object);
  stage_.discard(*object);
}

// A new object of the script's, below the keypad, answering the pointer.
void MovieLayer::track(DisplayObject* object, const std::string& name) {
  scriptObjects_.push_back(object);
  if (keypad_) bringToTop(*keypad_);
  object->pressed().connect("on_press", [this, name](const PointerEvent&) {
    noTapFor_.clear();
    if (draggable_.contains(name)) startDragging(name);
  });
  object->tapped().connect("on_tap", [this, name](const PointerEvent&) {
    if (noTapFor_ == name) {
      noTapFor_.clear();
      return;
    }
    if (dynamic_cast<NumberEntry*>(scriptObject(name))) return openKeypad(name);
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
  if (keypad_) bringToTop(*keypad_);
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
  if (on) {
    draggable_.emplace(name);
  } else {
    if (auto it = draggable_.find(name); it != draggable_.end()) draggable_.erase(it);
    if (dragging_ && dragging_->object == object) endDrag();
  }
  return nullptr;
}

void MovieLayer::startDragging(const std::string& name) {
  DisplayObject* object = scriptObject(name);
  if (!object) return;
  endDrag();
  dragging_ = Dragging{name, object, {object->x(), object->y()}};
  bringToTop(*object);
  if (keypad_) bringToTop(*keypad_);
  // The object's whole box stays on the module.
  double w = object->bounds().width * object->scaleX();
  double h = object->bounds().height * object->scaleY();
  stage_.startDrag(*object, {0, 0, std::max(0.0, width_ - w), std::max(0.0, height_ - h)});
  stage_.releasedAnywhere().connect(releaseHandler_,
                                    [this](const PointerEvent& event) { dropped(event.stage); });
}

void MovieLayer::dropped(Point stage) {
  stage_.releasedAnywhere().disconnect(releaseHandler_);
  if (!dragging_) return;
  Dragging drag = std::move(*dragging_);
  dragging_.reset();
  if (scriptObject(drag.name) != drag.object) return;
  noTapFor_ = drag.name;
  Point at = globalToLocal(stage);
  if (!Rect{0, 0, width_, height_}.contains(at)) {
    drag.object->setPosition(drag.from.x, drag.from.y);
    return;
  }
  runScript([&drag, at](ModuleScript& s) { return s.onDrop(drag.name, at); });
}

void MovieLayer::endDrag() {
  stage_.releasedAnywhere().disconnect(releaseHandler_);
  if (!dragging_) return;
  dragging_.reset();
  stage_.stopDrag();
}

const char* MovieLayer::entry(const std::string& name, Rect box) {
  if (!(box.width > 0 && box.height > 0)) return "a number field needs a width and a height for";
  auto* field = dynamic_cast<NumberEntry*>(scriptObject(name));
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
  if (auto* field = dynamic_cast<NumberEntry*>(scriptObject(name))) return field->typed();
  return std::nullopt;
}

void MovieLayer::openKeypad(const std::string& name) {
  auto* field = dynamic_cast<NumberEntry*>(scriptObject(name));
  if (!field) return;
  if (typingInto_ != name) closeKeypad();
  field->type({});
  field->look().stroke = look_.fieldOpenBorder;
  typingInto_ = name;
  if (keypad_) return;
  keypad_ = add(makeKeypad(look_));
  // Beside the field, on the other half of the module, and no larger than the module.
  const Rect box = keypad_->bounds();
  double scale = std::min({1.0, width_ / (box.width + 20), height_ / (box.height + 20)});
  keypad_->setScale(scale, scale);
  double fieldCentre = field->x() + field->bounds().width / 2;
  double x = fieldCentre < width_ / 2 ? width_ - box.width * scale - 10 : 10;
  keypad_->setPosition(std::max(0.0, x), std::max(0.0, (height_ - box.height * scale) / 2));
  for (const auto& key : keypad_->children()) {
    std::string keyName = key->name();
    key->tapped().connect("key", [this, keyName](const PointerEvent&) { keyTapped(keyName); });
  }
}

void MovieLayer::closeKeypad() {
  if (auto* field = dynamic_cast<NumberEntry*>(scriptObject(typingInto_)))
    field->look().stroke = look_.fieldBorder;
  typingInto_.clear();
  if (keypad_) stage_.discard(*keypad_);
  keypad_ = nullptr;
}

void MovieLayer::keyTapped(std::string_view key) {
  auto* field = dynamic_cast<NumberEntry*>(scriptObject(typingInto_));
  if (!field) return closeKeypad();
  std::string text = field->typed();
  if (key == "key_ok") {
    std::string name = typingInto_;
    closeKeypad();
    runScript([&name, &text](ModuleScript& s) { return s.onEntry(name, text); });
    return;
  }
  if (key == "key_del") {
    if (!text.empty()) text.pop_back();
    return field->type(std::move(text));
  }
  char c = key == "key_dot" ? '.' : key == "key_slash" ? '/' : key == "key_minus" ? '-' : 0;
  if (key.size() == 5 && key.starts_with("key_") && key[4] >= '0' && key[4] <= '9') c = key[4];
  if (c == 0 || text.size() >= kMaxEntryText) return;
  // Only what can still become a number: one separator, after a digit; a minus only first.
  if (c == '-' && !text.empty()) return;
  if (isSeparator(c) && (text.empty() || text.back() < '0' || text.back() > '9' ||
                         std::any_of(text.begin(), text.end(), isSeparator)))
    return;
  field->type(text + c);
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
  if (auto* field = dynamic_cast<NumberEntry*>(object)) {
    look.fill = none ? look_.fieldFill : colour;
    (void)field;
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
