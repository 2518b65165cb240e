#include "tools/module-check/module_check.hpp"

#include <algorithm>

#include "art/art_kit.hpp"
#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/movie/movie_document.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/sound/sound_player.hpp"
#include "tools/module-check/panel_band.hpp"

namespace grade6::tools {

namespace {

constexpr std::string_view kName = "checked";

// The app's entry points as the player answers them: home unloads the module, and the time
// counted runs from the load on the checker's clock, as the exercise timer runs from the opening.
struct CheckingHost : platform::MovieHost {
  explicit CheckingHost(const platform::EventLoop& loop) : loop(loop), start(loop.now()) {}
  void evaluate(const std::array<double, 8>&) override { ++evaluations; }
  void home() override {
    ++homes;
    if (layer) layer->unload();
  }
  double elapsed() const override { return static_cast<double>((loop.now() - start) / 1'000'000); }
  const platform::EventLoop& loop;
  platform::Micros start;
  platform::MovieLayer* layer = nullptr;
  int evaluations = 0;
  int homes = 0;
};

bool isAssetReason(std::string_view reason) {
  return reason.starts_with("the asset ") || reason.starts_with("the pictures of the assets") ||
         reason.starts_with("the sounds ");
}

}  // namespace

std::vector<std::string> checkModule(std::string_view bytes, bool exercise) {
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::RecordingSoundPlayer sound;
  platform::Stage stage{loop, art::kStageWidth, art::kStageHeight};
  platform::DebugLog log;
  log.setSink([](std::string_view) {});
  log.startRecording();
  CheckingHost host{loop};
  auto* layer = stage.root().make<platform::MovieLayer>("loader", loop, stage, log, host);
  host.layer = layer;
  layer->setSoundPlayer(sound);
  layer->setScale(player_layout::kModuleScale, player_layout::kModuleScale);
  layer->setPosition(player_layout::kModuleX, player_layout::kModuleY);
  PanelBand panel{*layer};

  layer->load(bytes, std::string(kName));
  loop.advance(0);
  // Long sounds decode over a few frames, as in the player.
  while (layer->state() == platform::MovieLayer::State::Loading) loop.advanceOneFrame();
  panel.look();
  auto over = [&] { return host.evaluations > 0 || host.homes > 0 || !layer->ready(); };
  auto tapAt = [&](platform::Point at) {
    stage.pointerDown(at);
    stage.pointerUp(at);
    stage.collect();
  };
  auto centre = [](const platform::DisplayObject& o) {
    return o.localToGlobal(o.bounds().centre());
  };

  if (layer->ready()) {
    for (int f = 0; f < std::min(layer->frameCount(), ModuleCheck::kMaxFrames) && !over(); ++f) {
      loop.advanceOneFrame();
      panel.look();
    }
    for (int round = 0; round < ModuleCheck::kRounds && !over() && layer->scriptRunning();
         ++round) {
      std::vector<std::string> names;
      for (const auto& child : layer->children())
        if (child->name() != "animation" && child->name() != "keypad" && child->hitEnabled())
          names.push_back(child->name());
      for (const std::string& name : names) {
        if (over()) break;
        platform::DisplayObject* object = layer->child(name);
        if (!object || !object->visibleOnDisplay()) continue;
        tapAt(centre(*object));
        panel.look();
        if (layer->keypadOpen())
          for (const char* key : {"key_1", "key_ok"})
            if (platform::DisplayObject* k = stage.findVisible(key)) tapAt(centre(*k));
        panel.look();
        loop.advanceOneFrame();
        panel.look();
      }
    }
  }

  std::vector<std::string> problems;
  const std::string prefix = "Movie module " + std::string(kName) + " ";
  for (const std::string& line : log.lines()) {
    if (!line.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(line).substr(prefix.size());
    if (rest.starts_with("not loaded: ")) {
      rest.remove_prefix(12);
      problems.push_back((isAssetReason(rest) ? "asset refused: " : "does not load: ") +
                         std::string(rest));
    } else if (rest.starts_with("script stopped: ")) {
      problems.push_back(std::string(rest));
    }
  }
  if (exercise && problems.empty() && host.evaluations == 0) {
    auto document = platform::parseMovieDocument(bytes);
    if (document && document->script.find("app.evaluate") == std::string::npos)
      problems.push_back("exercise never calls app.evaluate");
  }
  problems.insert(problems.end(), panel.problems().begin(), panel.problems().end());
  return problems;
}

}  // namespace grade6::tools
