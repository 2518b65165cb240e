#pragma once
// Sounds created by name: every play starts a new instance, and instances already playing go
// on; stopAll() silences every one of them. A sound is either one the app ships (by name) or
// decoded samples handed over by their owner (a module's embedded sound, listed under its
// asset's name), which the owner releases when it goes: that stops its instances.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/decoded_sound.hpp"

namespace platform {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play(const std::string& name) = 0;
  virtual void play(const std::string& name, const std::shared_ptr<const DecodedSound>& sound) = 0;
  // Stops every instance of `sound` and lets go of it.
  virtual void release(const DecodedSound& sound) = 0;
  virtual void stopAll() = 0;
};

// Plays nothing and keeps the names played, for the headless driver and tests. A sound counts
// as playing from its play until it is stopped or released: there is no time here for it to end.
class RecordingSoundPlayer final : public SoundPlayer {
 public:
  void play(const std::string& name) override {
    played_.push_back(name);
    ++playingNamed_;
  }
  void play(const std::string& name, const std::shared_ptr<const DecodedSound>& sound) override {
    played_.push_back(name);
    if (sound) playingDecoded_.push_back(sound.get());
  }
  void release(const DecodedSound& sound) override { std::erase(playingDecoded_, &sound); }
  void stopAll() override {
    ++stops_;
    playingNamed_ = 0;
    playingDecoded_.clear();
  }
  const std::vector<std::string>& played() const { return played_; }
  int stops() const { return stops_; }
  // Instances playing now, shipped and decoded.
  int playing() const { return playingNamed_ + static_cast<int>(playingDecoded_.size()); }
  int playingDecoded() const { return static_cast<int>(playingDecoded_.size()); }

 private:
  std::vector<std::string> played_;
  std::vector<const DecodedSound*> playingDecoded_;
  int playingNamed_ = 0;
  int stops_ = 0;
};

}  // namespace platform
