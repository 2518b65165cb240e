#pragma once
// Exercise timing and scoring: the exercise timer counts whole seconds from the opening of a
// module; `evaluate` turns that time into a score "1" to "4" by the module's four time bands,
// shows a random encouragement movie above everything, stores the score under the module's test
// id, reads all scores again, and 5000 ms later applies the back rule to the player. The star
// mapping of the lesson screens is `starframe` (lessons/star_frame.hpp).

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "lessons/encouragement_host.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/storage/storage.hpp"
#include "shell/app_state.hpp"
#include "shell/handler_registry.hpp"
#include "shell/navigation.hpp"

namespace grade6 {

class Database;

// The score of a time t (whole seconds) under the bands p2 to p7 of `evaluate`. A time in a gap
// between bands gets the score of the band after the gap.
std::string scoreForTime(double t, const std::array<double, 8>& p);

class ExerciseScoring {
 public:
  static constexpr int kEncouragements = 19;
  static constexpr platform::Micros kReturnDelay = 5'000'000;

  // The test id of the module open in the player, under which its score is stored. The player
  // sits above the scoring and calls it, so the scoring asks it back through this.
  using OpenTestId = std::function<std::string()>;

  // Registers "timerListener", "welldone" and "evaluate".
  ExerciseScoring(platform::EventLoop& loop, platform::Stage& stage,
                  const platform::Storage& storage, platform::DebugLog& log, AppState& state,
                  Database& database, HandlerRegistry& handlers, Navigation& navigation,
                  OpenTestId openTestId);
  ~ExerciseScoring();
  ExerciseScoring(const ExerciseScoring&) = delete;
  ExerciseScoring& operator=(const ExerciseScoring&) = delete;

  void timerListener();
  void evaluate(const std::array<double, 8>& p);
  void welldone();
  // Called by the player's teardown: a return scheduled by a scoring never fires after the
  // player was left.
  void cancelReturn();
  bool returnPending() const { return pendingReturn_.has_value(); }
  // The host of the encouragement layer's script.
  EncouragementHost& encouragementHost() { return encouragementHost_; }

  // The uniform draw in [0, 1); tests replace it.
  void setRandom(std::function<double()> uniform) { uniform_ = std::move(uniform); }

 private:
  platform::EventLoop& loop_;
  platform::Stage& stage_;
  const platform::Storage& storage_;
  platform::DebugLog& log_;
  AppState& state_;
  Database& database_;
  Navigation& navigation_;
  OpenTestId openTestId_;
  std::function<double()> uniform_;
  EncouragementHost encouragementHost_;
  std::optional<platform::EventLoop::TimeoutId> pendingReturn_;
};

}  // namespace grade6
