#include "platform/sound/late_sound_player.hpp"

#include <mutex>
#include <optional>

namespace platform {

struct LateSoundPlayer::Opening {
  std::mutex mutex;
  std::optional<Result<std::unique_ptr<SoundPlayer>>> outcome;
  LateSoundPlayer* owner = nullptr;  // loop thread only; null once the owner is going
};

LateSoundPlayer::LateSoundPlayer(EventLoop& loop, Open open, Failed failed)
    : failed_(std::move(failed)), opening_(std::make_shared<Opening>()) {
  opening_->owner = this;
  thread_ = std::thread([&loop, opening = opening_, open = std::move(open)] {
    auto outcome = open();
    {
      std::lock_guard lock(opening->mutex);
      opening->outcome.emplace(std::move(outcome));
    }
    loop.post([opening] {
      if (opening->owner) opening->owner->adopt();
    });
  });
}

void LateSoundPlayer::finishOpening() {
  if (thread_.joinable()) thread_.join();
}

LateSoundPlayer::~LateSoundPlayer() {
  finishOpening();
  opening_->owner = nullptr;
  // A player opened but not yet adopted closes here, on the loop's thread, before what its
  // device stands on goes.
  std::lock_guard lock(opening_->mutex);
  opening_->outcome.reset();
}

void LateSoundPlayer::adopt() {
  std::optional<Result<std::unique_ptr<SoundPlayer>>> outcome;
  {
    std::lock_guard lock(opening_->mutex);
    outcome.swap(opening_->outcome);
  }
  if (!outcome) return;
  if (outcome->ok())
    player_ = std::move(outcome->value());
  else if (failed_)
    failed_(outcome->error());
}

SoundInstance LateSoundPlayer::play(const std::string& name) {
  return player_ ? player_->play(name) : 0;
}

SoundInstance LateSoundPlayer::play(const std::string& name,
                                    const std::shared_ptr<const DecodedSound>& sound) {
  return player_ ? player_->play(name, sound) : 0;
}

// An instance is only ever named by the player that is open now.
void LateSoundPlayer::stop(SoundInstance instance) {
  if (player_) player_->stop(instance);
}

// A sound played before the device opened was never handed over, and the player lets go of an
// unknown sound quietly.
void LateSoundPlayer::release(const DecodedSound& sound) {
  if (player_) player_->release(sound);
}

void LateSoundPlayer::stopAll() {
  if (player_) player_->stopAll();
}

}  // namespace platform
