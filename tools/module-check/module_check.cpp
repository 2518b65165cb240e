#include "tools/module-check/module_check.hpp"

#include <algorithm>

#include "art/art_kit.hpp"
#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/module_show.hpp"
#include "platform/movie/movie_document.hpp"
#include "tools/module-check/panel_band.hpp"
#include "tools/module-check/text_fit.hpp"

namespace grade6::tools {

namespace {

constexpr std::string_view kName = "checked";

// The app's entry points as the player answers them: home unloads the module, and the time
// counted runs from the load on the checker's clock, as the exercise timer runs from the opening.
struct CheckingHost : platform::MovieHost {
  void evaluate(const std::array<double, 8>&) override { ++evaluations; }
  void home() override {
    ++homes;
    if (show) show->layer().unload();
  }
  double elapsed() const override {
    return show ? static_cast<double>((show->loop.now() - start) / 1'000'000) : 0;
  }
  platform::ModuleShow* show = nullptr;
  platform::Micros start = 0;
  int evaluations = 0;
  int homes = 0;
};

bool isAssetReason(std::string_view reason) {
  return reason.starts_with("the asset ") || reason.starts_with("the pictures of the assets") ||
         reason.starts_with("the sounds ");
}

}  // namespace

std::vector<std::string> checkModule(std::string_view bytes, bool exercise) {
  CheckingHost host;
  platform::ModuleShow show{host,
                            {art::kStageWidth, art::kStageHeight, player_layout::kModulePlacement}};
  host.show = &show;
  host.start = show.loop.now();
  platform::MovieLayer* layer = &show.layer();
  platform::Stage& stage = show.stage;
  PanelBand panel{*layer};
  TextFit texts{*layer};
  auto look = [&] {
    panel.look();
    texts.look();
  };

  show.loadReady(bytes, std::string(kName));
  look();
  auto over = [&] { return host.evaluations > 0 || host.homes > 0 || !layer->ready(); };

  if (layer->ready()) {
    for (int f = 0; f < std::min(layer->frameCount(), ModuleCheck::kMaxFrames) && !over(); ++f) {
      show.frames(1);
      look();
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
        show.tap(*object);
        look();
        if (layer->keypadOpen())
          for (const char* key : {"key_1", "key_ok"})
            if (platform::DisplayObject* k = stage.findVisible(key)) show.tap(*k);
        look();
        show.frames(1);
        look();
      }
    }
  }

  std::vector<std::string> problems;
  const std::string prefix = "Movie module " + std::string(kName) + " ";
  for (const std::string& line : show.log.lines()) {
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
  problems.insert(problems.end(), texts.problems().begin(), texts.problems().end());
  return problems;
}

}  // namespace grade6::tools
