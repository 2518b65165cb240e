#pragma once
// A module shown as the app shows it, in the two forms the code needs:
//  - makeModuleLayer(): a module layer made with what it works with (the loop, the stage, the
//    log, the host its script reaches and the sound player its sounds play through). The player
//    makes its layers so.
//  - ModuleShow: such a layer alone on a stage of its own, on the manual clock, placed as it is
//    told, for whatever plays a module without the app: the module checker, the fuzzer, the
//    benchmarks and the tests. Its log records every line and prints none; its sound player
//    records what plays.
// Nothing here knows the player: where it puts a module (lessons/player_layout.hpp), the size
// of its stage and the host come from the caller.

#include <memory>
#include <string>
#include <string_view>

#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/movie/module_placement.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/sound/sound_player.hpp"

namespace platform {

// What a module layer works with; all of it outlives the layer.
struct ModuleSurround {
  EventLoop& loop;
  Stage& stage;
  DebugLog& log;
  MovieHost& host;
  SoundPlayer& sound;
};

std::unique_ptr<MovieLayer> makeModuleLayer(std::string name, const ModuleSurround& with,
                                            ModuleScript::Limits limits = {});

class ModuleShow {
 public:
  struct Setting {
    double stageWidth = 0;
    double stageHeight = 0;
    ModulePlacement placement;
  };
  // The frames loadReady() waits at the most for a module's sounds to decode; far more than the
  // largest sounds a module may hold take.
  static constexpr int kMaxLoadingFrames = 1000;

  // The layer, named "module", is the stage's top object. `host` outlives the show.
  ModuleShow(MovieHost& host, const Setting& setting, ModuleScript::Limits limits = {});
  ModuleShow(const ModuleShow&) = delete;
  ModuleShow& operator=(const ModuleShow&) = delete;

  MovieLayer& layer() { return *layer_; }
  const MovieLayer& layer() const { return *layer_; }

  // Loads the module, named `name` in log lines, and delivers its ready notice: on the next
  // event, or once the frames that decode its sounds have passed, as the app's frames would
  // pass. A module that does not load stays not ready.
  void loadReady(std::string_view bytes, std::string name);
  void frames(int count);
  // A press and a release at the centre of `object`, then what they took off the display
  // destroyed, as after any event of the app.
  void tap(const DisplayObject& object);

  ManualClock clock;
  EventLoop loop{clock};
  DebugLog log;
  RecordingSoundPlayer sound;
  Stage stage;

 private:
  MovieLayer* layer_;
};

}  // namespace platform
