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

std::string uniqueHandler(const char* what) {
  static std::atomic<std::uint64_t> serial{0};
  return "movie layer " + std::to_string(++serial) + " " + what;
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
      drag_(
          *this, stage, uniqueHandler("release"),
          [this](std::string_view name) { return scriptObject(name); },
          [this](const std::string& name, Point at) {
            runScript([&name, at](ModuleScript& s) { return s.onDrop(name, at); });
          }),
      keypad_(
          *this, stage, look_, [this](std::string_view name) { return numberEntry(name); },
          [this](const std::string& name, const std::string& text) {
            runScript([&name, &text](ModuleScript& s) { return s.onEntry(name, text); });
          }) {}

MovieLayer::~MovieLayer() {
  if (readyTimeout_) loop_.clearTimeout(*readyTimeout_);
  loop_.frameTicked().disconnect(tickHandler_);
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
  drag_.clear();
  keypad_.close();
  // Retired rather than destroyed: a tap handler of one of them may be running.
  for (DisplayObject* object : scriptObjects_) stage_.discard(*object);
  scriptObjects_.clear();
  scriptTextBytes_ = 0;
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

void MovieLayer::runScript(const std::function<Status(ModuleScript&)>& call) {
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

}  // namespace platform
