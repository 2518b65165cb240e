#pragma once
// Sounds played through SDL_mixer. A sound named NAME is the file "sounds/NAME.wav" of the
// install directory, loaded on its first play and kept. A decoded sound is handed to the mixer
// on its first play, as it is: the mixer runs in DecodedSound's format whatever the device's,
// which SDL converts to on its own thread. It is kept until it is released. Every play takes a
// mixer channel of its own, so sounds already playing go on; there are kMaxPlaying channels,
// and when all are busy the one whose sound started first is taken.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "platform/sound/sound_player.hpp"

struct Mix_Chunk;

namespace platform {

class SdlSoundPlayer final : public SoundPlayer {
 public:
  // Opens the audio device; fails when there is none.
  static Result<std::unique_ptr<SdlSoundPlayer>> create(std::filesystem::path installDir);
  // The same on a thread that SDL did not start: what SDL keeps for the thread (its error
  // text) is freed before it returns.
  static Result<std::unique_ptr<SoundPlayer>> createOnOwnThread(std::filesystem::path installDir);
  ~SdlSoundPlayer() override;
  SdlSoundPlayer(const SdlSoundPlayer&) = delete;
  SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

  // A sound that cannot be loaded plays nothing.
  SoundInstance play(const std::string& name) override;
  SoundInstance play(const std::string& name,
                     const std::shared_ptr<const DecodedSound>& sound) override;
  void stop(SoundInstance instance) override;
  void release(const DecodedSound& sound) override;
  void stopAll() override;

  // Loads a sound ahead of its first play; says why it cannot be played.
  Status load(const std::string& name);
  // Instances playing now, and the mixer's channels.
  int playing() const;
  int channels() const;

 private:
  struct Chunks;
  SdlSoundPlayer(std::filesystem::path installDir, std::unique_ptr<Chunks> chunks);
  SoundInstance playOnAChannel(Mix_Chunk* chunk);

  std::filesystem::path installDir_;
  std::unique_ptr<Chunks> chunks_;
  // The instance each channel was last given; ids only grow, so the least is the first started.
  std::vector<SoundInstance> onChannel_;
  SoundInstance lastInstance_ = 0;
};

}  // namespace platform
