#include "platform/movie/movie_layer.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/display/controls.hpp"
#include "platform/movie/movie_document.hpp"
#include "platform/movie/vector_animation.hpp"

namespace platform {

struct MovieLayer::Pending {
  double width;
  double height;
  int frameCount;
  std::string script;
};

namespace {

// Script buttons are plain: a light box with a dark outline under their caption.
constexpr Color kButtonFill = Color::rgb(0xf0f0f0);
// Modules are read by children, a step away from the screen: script texts are drawn large.
constexpr double kScriptFontSize = 24;
constexpr Color kButtonStroke = Color::rgb(0x404040);

std::string uniqueTickHandler() {
  static std::atomic<std::uint64_t> serial{0};
  return "movie layer " + std::to_string(++serial) + " frame";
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
      tickHandler_(uniqueTickHandler()) {}

MovieLayer::~MovieLayer() {
  if (readyTimeout_) loop_.clearTimeout(*readyTimeout_);
  loop_.frameTicked().disconnect(tickHandler_);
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

  pending_ = std::make_unique<Pending>(
      Pending{doc->width, doc->height, frameCount, std::move(doc->script)});
  state_ = State::Loading;
  // Unloading clears this timeout, so it only ever finds its own module pending.
  readyTimeout_ = loop_.setTimeout(0, [this] {
    readyTimeout_.reset();
    becomeReady();
  });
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
  frame_ = 1;
  playing_ = true;
  entered_ = true;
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
  // Retired rather than destroyed: a tap handler of one of them may be running.
  for (DisplayObject* object : scriptObjects_) stage_.discard(*object);
  scriptObjects_.clear();
  scriptTextBytes_ = 0;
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
  if (!object) return 0;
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
  scriptTextBytes_ -= textBytes(object);
  std::erase(scriptObjects_, object);
  stage_.discard(*object);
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
  button->tapped().connect("on_tap", [this, name](const PointerEvent&) {
    runScript([&name](ModuleScript& s) { return s.onTap(name); });
  });
  scriptObjects_.push_back(button);
  scriptTextBytes_ += label.size();
}

void MovieLayer::label(const std::string& name, Point at, const std::string& text) {
  DisplayObject* existing = scriptObject(name);
  if (!roomForText(existing, text.size())) return;
  if (auto* field = dynamic_cast<TextField*>(existing)) {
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
  scriptTextBytes_ += text.size();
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
