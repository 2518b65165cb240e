#include "platform/sound/sdl_sound_player.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <mutex>

#include <algorithm>
#include <vector>

namespace platform {

namespace {
constexpr int kFirstChannels = 16;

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

// A decoded sound as the mixer holds it: its samples (or a copy in the device's format) and the
// chunk that points into them.
struct Decoded {
  std::shared_ptr<const DecodedSound> sound;
  std::vector<std::uint8_t> converted;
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
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Error error{std::string("audio device: ") + Mix_GetError()};
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return error;
  }
  auto chunks = std::make_unique<Chunks>();
  Mix_AllocateChannels(kFirstChannels);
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
    : installDir_(std::move(installDir)), chunks_(std::move(chunks)) {}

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

namespace {

void playOnAChannel(Mix_Chunk* chunk) {
  if (Mix_PlayChannel(-1, chunk, 0) < 0) {
    Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    Mix_PlayChannel(-1, chunk, 0);
  }
}

// The samples in the device's format: as they are when it is the common one, else converted.
bool toDevice(Decoded& held) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels)) return false;
  const auto* samples = reinterpret_cast<const Uint8*>(held.sound->samples.data());
  const auto length = static_cast<Uint32>(held.sound->bytes());
  if (rate == DecodedSound::kRate && format == AUDIO_S16SYS &&
      channels == DecodedSound::kChannels) {
    held.chunk = Mix_QuickLoad_RAW(const_cast<Uint8*>(samples), length);
    return held.chunk != nullptr;
  }
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_S16SYS, DecodedSound::kChannels, DecodedSound::kRate, format,
                         static_cast<Uint8>(channels), rate);
  if (!stream) return false;
  bool ok = (length == 0 || SDL_AudioStreamPut(stream, samples, static_cast<int>(length)) == 0) &&
            SDL_AudioStreamFlush(stream) == 0;
  int available = ok ? SDL_AudioStreamAvailable(stream) : 0;
  held.converted.resize(static_cast<std::size_t>(std::max(available, 0)));
  if (ok && available > 0)
    ok = SDL_AudioStreamGet(stream, held.converted.data(), available) == available;
  SDL_FreeAudioStream(stream);
  if (!ok) return false;
  held.chunk = Mix_QuickLoad_RAW(held.converted.data(), static_cast<Uint32>(available));
  return held.chunk != nullptr;
}

}  // namespace

void SdlSoundPlayer::play(const std::string& name) {
  if (!load(name)) return;
  playOnAChannel(chunks_->loaded.at(name));
}

void SdlSoundPlayer::play(const std::string&, const std::shared_ptr<const DecodedSound>& sound) {
  if (!sound || sound->samples.empty()) return;
  auto found = chunks_->decoded.find(sound.get());
  if (found == chunks_->decoded.end()) {
    Decoded held{sound, {}, nullptr};
    if (!toDevice(held)) return;
    found = chunks_->decoded.emplace(sound.get(), std::move(held)).first;
  }
  playOnAChannel(found->second.chunk);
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

}  // namespace platform
