#pragma once
// A sound player whose device opens on a thread of its own, so that the window's first frame
// does not wait for it (opening an absent device takes about 150 ms). Until the device is
// open, sounds play nothing; once it is, the player it opened plays them. The outcome reaches
// the loop's thread as an event of its own: a failure is told to `failed` there, once, and
// sounds stay silent.
//
// Lives on the loop's thread; its destruction waits for the opening to end.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/loop/event_loop.hpp"
#include "platform/result.hpp"
#include "platform/sound/sound_player.hpp"

namespace platform {

class LateSoundPlayer final : public SoundPlayer {
 public:
  using Open = std::function<Result<std::unique_ptr<SoundPlayer>>()>;
  using Failed = std::function<void(const std::string& why)>;

  LateSoundPlayer(EventLoop& loop, Open open, Failed failed);
  ~LateSoundPlayer() override;
  LateSoundPlayer(const LateSoundPlayer&) = delete;
  LateSoundPlayer& operator=(const LateSoundPlayer&) = delete;

  SoundInstance play(const std::string& name) override;
  SoundInstance play(const std::string& name,
                     const std::shared_ptr<const DecodedSound>& sound) override;
  void stop(SoundInstance instance) override;
  void release(const DecodedSound& sound) override;
  void stopAll() override;

  // Whether the device is open and sounds play.
  bool open() const { return player_ != nullptr; }
  // Waits for the opening to end, whatever its outcome. What the opening stands on (the media
  // library's start) must not be undone while it runs.
  void finishOpening();

 private:
  struct Opening;
  void adopt();

  Failed failed_;
  std::shared_ptr<Opening> opening_;
  std::unique_ptr<SoundPlayer> player_;
  std::thread thread_;
};

}  // namespace platform
