#pragma once
// Sounds created by name: every play starts a new instance, and instances already playing go
// on; stopAll() silences every one of them.

#include <string>
#include <vector>

namespace platform {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play(const std::string& name) = 0;
  virtual void stopAll() = 0;
};

// Plays nothing and keeps the names played, for the headless driver and tests.
class RecordingSoundPlayer final : public SoundPlayer {
 public:
  void play(const std::string& name) override { played_.push_back(name); }
  void stopAll() override { ++stops_; }
  const std::vector<std::string>& played() const { return played_; }
  int stops() const { return stops_; }

 private:
  std::vector<std::string> played_;
  int stops_ = 0;
};

}  // namespace platform
