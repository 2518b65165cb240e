#pragma once
// Sounds played through SDL_mixer. A sound named NAME is the file "sounds/NAME.wav" of the
// install directory, loaded on its first play and kept. A decoded sound is handed to the mixer
// on its first play (brought to the device's format if that is another) and kept until it is
// released. Every play takes a mixer channel of its own, so sounds already playing go on;
// channels are added when all are busy.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/result.hpp"
#include "platform/sound/sound_player.hpp"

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
  void play(const std::string& name) override;
  void play(const std::string& name, const std::shared_ptr<const DecodedSound>& sound) override;
  void release(const DecodedSound& sound) override;
  void stopAll() override;

  // Loads a sound ahead of its first play; says why it cannot be played.
  Status load(const std::string& name);
  // Instances playing now.
  int playing() const;

 private:
  struct Chunks;
  SdlSoundPlayer(std::filesystem::path installDir, std::unique_ptr<Chunks> chunks);

  std::filesystem::path installDir_;
  std::unique_ptr<Chunks> chunks_;
};

}  // namespace platform
