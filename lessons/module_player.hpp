#pragma once
// The module player on the screen "loader": opens a lesson module over the screen with its
// control panel, keeps the seek knob in step with the module, starts the exercise timer, and on
// leaving tears everything down. The back target is the label shown when the module is opened.
//
// While it is shown the player's parts sit on the stage above the screen, bottom to top: the
// module layer `loader`, the panel `panel_mc`, the screen's back button `back`, and after a
// scoring the encouragement layer `loadert`. Off the display the two layers are kept in the
// application state, made once and reused.
//
// It is also what a module's script reaches: app.evaluate, app.home and app.elapsed. An
// encouragement's script reaches lessons/encouragement_host.hpp instead.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lessons/encouragement_place.hpp"
#include "lessons/player_layout.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/movie/movie_host.hpp"
#include "platform/sound/sound_player.hpp"
#include "platform/storage/storage.hpp"
#include "shell/app_state.hpp"
#include "shell/handler_registry.hpp"
#include "shell/navigation.hpp"

namespace platform {
class MovieLayer;
}

namespace grade6 {

class ExerciseScoring;

class ModulePlayer final : public platform::MovieHost {
 public:
  static constexpr double kTrackLength = 722.1;
  static constexpr double kPanelSeekBarY = player_layout::kPanelSeekBarY;
  static constexpr double kPanelNoSeekBarY = player_layout::kPanelNoSeekBarY;
  static constexpr double kPanelLoweredY = player_layout::kPanelLoweredY;
  static constexpr double kBackSeekBarY = -90;
  static constexpr double kBackNoSeekBarY = 18;

  // Registers the panel's handlers ("ps_Clicked", "drag_press", ...) and "moduleLoaded".
  ModulePlayer(platform::EventLoop& loop, platform::Stage& stage, const platform::Storage& storage,
               platform::DebugLog& log, platform::SoundPlayer& sound, AppState& state,
               HandlerRegistry& handlers, Navigation& navigation, ExerciseScoring& scoring);
  ~ModulePlayer() override;
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // `path` is the module's storage path without the movie extension ("orvin/grd06/olum/f3/
  // o_f3_i2"); `testid` is empty for an unscored module.
  void openModule(const std::string& path, const std::string& testid, bool seekbarflag);
  // The entry action of "loader".
  void enter();
  // Stops the exercise timer and takes everything the player showed off the display.
  void teardown();

  void moduleLoaded();
  void trackPlayback();
  void ps_Clicked();
  void ply_Clicked();
  void updnbt_Clicked();

  static constexpr std::string_view kEncouragementLayer = "loadert";

  // The layers the player shows; made by the initialisation step. The encouragement layer's
  // script reaches the encouragement host, every other layer's the player. Once its movie is
  // ready, the encouragement layer is placed clear of what the stage shows
  // (lessons/encouragement_place.hpp).
  std::unique_ptr<platform::MovieLayer> makeLayer(const char* name);

  const std::string& modulePath() const { return modulePath_; }
  const std::string& testid() const { return testid_; }
  bool seekbarflag() const { return seekbarflag_; }
  // Where a module is looked for after private storage, in order: the app's folders on
  // removable storage.
  void setRemovableFolders(std::vector<std::filesystem::path> folders) {
    removableFolders_ = std::move(folders);
  }

  // platform::MovieHost: the module's calls into the app. Its elapsed time is `timedone`, the
  // seconds the scoring counts.
  void evaluate(const std::array<double, 8>& values) override;
  void home() override;
  double elapsed() const override { return state_.timedone; }

 private:
  // The module file in the first of the storage locations that holds it, if any.
  std::optional<std::filesystem::path> findModule(const std::string& path) const;
  void knobPressed();
  void knobReleased();
  platform::MovieLayer* shownLayer() const;
  platform::Container* panel() const;
  platform::DisplayObject* knob() const;

  platform::EventLoop& loop_;
  platform::Stage& stage_;
  const platform::Storage& storage_;
  platform::DebugLog& log_;
  platform::SoundPlayer& sound_;
  AppState& state_;
  HandlerRegistry& handlers_;
  Navigation& navigation_;
  ExerciseScoring& scoring_;
  std::vector<std::filesystem::path> removableFolders_;
  EncouragementPlace encouragementPlace_;
  std::string modulePath_;
  std::string testid_;
  bool seekbarflag_ = false;
};

}  // namespace grade6
