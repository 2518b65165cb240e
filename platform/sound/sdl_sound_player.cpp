#include "platform/sound/sdl_sound_player.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <mutex>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// ALSA prints its own complaints (eight lines where there is no sound card) before SDL's error
// comes back, and the app says it in one line. SDL loads the library itself, at run time; the
// same library, loaded here first, takes a handler that drops them.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsa {
 public:
  QuietAlsa() : library_(::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
    if (auto set = handlerSetter()) set(dropAlsaMessage);
  }
  ~QuietAlsa() {
    if (auto set = handlerSetter()) set(nullptr);
    if (library_) ::dlclose(library_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  SetHandler handlerSetter() const {
    return library_ ? reinterpret_cast<SetHandler>(::dlsym(library_, "snd_lib_error_set_handler"))
                    : nullptr;
  }
  void* library_;
};

void quietenAlsa() {
  static std::once_flag once;
  static std::unique_ptr<QuietAlsa> quiet;
  std::call_once(once, [] { quiet = std::make_unique<QuietAlsa>(); });
}

}  // namespace

// A decoded sound as the mixer holds it: its samples and the chunk that points into them.
struct Decoded {
  std::shared_ptr<const DecodedSound> sound;
  Mix_Chunk* chunk = nullptr;
};

struct SdlSoundPlayer::Chunks {
  std::map<std::string, Mix_Chunk*> loaded;
  std::map<const DecodedSound*, Decoded> decoded;
  ~Chunks() {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : loaded) Mix_FreeChunk(chunk);
    for (auto& [sound, held] : decoded) Mix_FreeChunk(held.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

Result<std::unique_ptr<SdlSoundPlayer>> SdlSoundPlayer::create(std::filesystem::path installDir) {
  quietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Error{std::string("audio: ") + SDL_GetError()};
  // No change of format allowed: SDL converts the mix to the device's own, and decoded sounds
  // need no copy of their own in it.
  if (Mix_OpenAudioDevice(DecodedSound::kRate, AUDIO_S16SYS, DecodedSound::kChannels, 1024, nullptr,
                          0) != 0) {
    Error error{std::string("audio device: ") + Mix_GetError()};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return error;
  }
  auto chunks = std::make_unique<Chunks>();
  Mix_AllocateChannels(kMaxPlaying);
  return std::unique_ptr<SdlSoundPlayer>(
      new SdlSoundPlayer(std::move(installDir), std::move(chunks)));
}

Result<std::unique_ptr<SoundPlayer>> SdlSoundPlayer::createOnOwnThread(
    std::filesystem::path installDir) {
  auto made = create(std::move(installDir));
  Result<std::unique_ptr<SoundPlayer>> outcome =
      made ? Result<std::unique_ptr<SoundPlayer>>(std::move(made.value()))
           : Result<std::unique_ptr<SoundPlayer>>(Error{made.error()});
  SDL_TLSCleanup();
  return outcome;
}

SdlSoundPlayer::SdlSoundPlayer(std::filesystem::path installDir, std::unique_ptr<Chunks> chunks)
    : installDir_(std::move(installDir)), chunks_(std::move(chunks)), onChannel_(kMaxPlaying, 0) {}

SdlSoundPlayer::~SdlSoundPlayer() = default;

Status SdlSoundPlayer::load(const std::string& name) {
  if (chunks_->loaded.contains(name)) return {};
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return Error{"no sound may be named \"" + name + "\""};
  auto file = installDir_ / "sounds" / (name + ".wav");
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) return Error{file.string() + ": " + Mix_GetError()};
  chunks_->loaded.emplace(name, chunk);
  return {};
}

SoundInstance SdlSoundPlayer::playOnAChannel(Mix_Chunk* chunk) {
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) {
    // Every channel is busy: the sound that started first gives way.
    int first = -1;
    for (int c = 0; c < kMaxPlaying; ++c)
      if (Mix_Playing(c) && (first < 0 || onChannel_[c] < onChannel_[first])) first = c;
    if (first >= 0) Mix_HaltChannel(first);
    channel = Mix_PlayChannel(first, chunk, 0);
  }
  if (channel < 0 || channel >= kMaxPlaying) return 0;
  onChannel_[channel] = ++lastInstance_;
  return lastInstance_;
}

SoundInstance SdlSoundPlayer::play(const std::string& name) {
  if (!load(name)) return 0;
  return playOnAChannel(chunks_->loaded.at(name));
}

SoundInstance SdlSoundPlayer::play(const std::string&,
                                   const std::shared_ptr<const DecodedSound>& sound) {
  if (!sound || sound->samples.empty()) return 0;
  auto found = chunks_->decoded.find(sound.get());
  if (found == chunks_->decoded.end()) {
    auto* samples = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(sound->samples.data()));
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(samples, static_cast<Uint32>(sound->bytes()));
    if (!chunk) return 0;
    found = chunks_->decoded.emplace(sound.get(), Decoded{sound, chunk}).first;
  }
  return playOnAChannel(found->second.chunk);
}

void SdlSoundPlayer::stop(SoundInstance instance) {
  if (instance == 0) return;
  for (int c = 0; c < kMaxPlaying; ++c) {
    if (onChannel_[c] != instance) continue;
    if (Mix_Playing(c)) Mix_HaltChannel(c);
    onChannel_[c] = 0;
  }
}

void SdlSoundPlayer::release(const DecodedSound& sound) {
  auto found = chunks_->decoded.find(&sound);
  if (found == chunks_->decoded.end()) return;
  // Freeing a chunk halts every channel that plays it.
  Mix_FreeChunk(found->second.chunk);
  chunks_->decoded.erase(found);
}

void SdlSoundPlayer::stopAll() {
  Mix_HaltChannel(-1);
}

int SdlSoundPlayer::playing() const {
  return Mix_Playing(-1);
}

int SdlSoundPlayer::channels() const {
  return Mix_AllocateChannels(-1);
}

}  // namespace platform
