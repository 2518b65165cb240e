#pragma once
// Sounds created by name: every play starts a new instance, and instances already playing go
// on; stopAll() silences every one of them. A sound is either one the app ships (by name) or
// decoded samples handed over by their owner (a module's embedded sound, listed under its
// asset's name), which the owner releases when it goes: that stops its instances.
//
// At most kMaxPlaying instances play at once: a play past that stops the instance that started
// first, so that a caller starting sounds faster than they end costs the mixer no more. Each
// play names the instance it started, for its caller to stop that one alone.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/decoded_sound.hpp"

namespace platform {

// One instance, as its play named it; unique for the player's life. 0: none was started.
using SoundInstance = std::uint64_t;

class SoundPlayer {
 public:
  static constexpr int kMaxPlaying = 32;

  virtual ~SoundPlayer() = default;
  virtual SoundInstance play(const std::string& name) = 0;
  virtual SoundInstance play(const std::string& name,
                             const std::shared_ptr<const DecodedSound>& sound) = 0;
  // Stops `instance` if it still plays; one that has ended (or 0) is let be.
  virtual void stop(SoundInstance instance) = 0;
  // Stops every instance of `sound` and lets go of it.
  virtual void release(const DecodedSound& sound) = 0;
  virtual void stopAll() = 0;
};

// Plays nothing and keeps the names played, for the headless driver and tests. A sound counts
// as playing from its play until it is stopped, released or pushed out past kMaxPlaying: there
// is no time here for it to end. The names played are kept, at most kMaxRecorded of them.
class RecordingSoundPlayer final : public SoundPlayer {
 public:
  static constexpr std::size_t kMaxRecorded = 10000;

  SoundInstance play(const std::string& name) override { return start(name, nullptr); }
  SoundInstance play(const std::string& name,
                     const std::shared_ptr<const DecodedSound>& sound) override {
    // A decoded sound that is none is named but never plays.
    if (!sound) {
      record(name);
      return 0;
    }
    return start(name, sound.get());
  }
  void stop(SoundInstance instance) override {
    std::erase_if(playing_, [instance](const Playing& p) { return p.instance == instance; });
  }
  void release(const DecodedSound& sound) override {
    std::erase_if(playing_, [&sound](const Playing& p) { return p.sound == &sound; });
  }
  void stopAll() override {
    ++stops_;
    playing_.clear();
  }
  // The names played, oldest first; once there are kMaxRecorded, the oldest quarter goes.
  const std::vector<std::string>& played() const { return played_; }
  int stops() const { return stops_; }
  // Instances playing now, shipped and decoded.
  int playing() const { return static_cast<int>(playing_.size()); }
  int playingDecoded() const {
    return static_cast<int>(
        std::count_if(playing_.begin(), playing_.end(), [](const Playing& p) { return p.sound; }));
  }
  // The names of the instances playing now, in the order they started.
  std::vector<std::string> playingNames() const {
    std::vector<std::string> names;
    for (const Playing& p : playing_) names.push_back(p.name);
    return names;
  }

 private:
  struct Playing {
    SoundInstance instance;
    std::string name;
    const DecodedSound* sound;  // null for a shipped sound
  };

  SoundInstance start(const std::string& name, const DecodedSound* sound) {
    record(name);
    if (playing_.size() == static_cast<std::size_t>(kMaxPlaying)) playing_.pop_front();
    playing_.push_back({++lastInstance_, name, sound});
    return lastInstance_;
  }
  void record(const std::string& name) {
    if (played_.size() >= kMaxRecorded)
      played_.erase(played_.begin(), played_.begin() + kMaxRecorded / 4);
    played_.push_back(name);
  }

  std::vector<std::string> played_;
  std::deque<Playing> playing_;  // in the order they started
  SoundInstance lastInstance_ = 0;
  int stops_ = 0;
};

}  // namespace platform
