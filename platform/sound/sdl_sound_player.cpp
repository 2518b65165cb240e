#include "platform/sound/sdl_sound_player.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <mutex>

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

struct SdlSoundPlayer::Chunks {
  std::map<std::string, Mix_Chunk*> loaded;
  ~Chunks() {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : loaded) Mix_FreeChunk(chunk);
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

void SdlSoundPlayer::play(const std::string& name) {
  if (!load(name)) return;
  Mix_Chunk* chunk = chunks_->loaded.at(name);
  if (Mix_PlayChannel(-1, chunk, 0) < 0) {
    Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
    Mix_PlayChannel(-1, chunk, 0);
  }
}

void SdlSoundPlayer::stopAll() {
  Mix_HaltChannel(-1);
}

int SdlSoundPlayer::playing() const {
  return Mix_Playing(-1);
}

}  // namespace platform
