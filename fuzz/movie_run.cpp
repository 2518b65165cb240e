#include "fuzz/movie_run.hpp"

#include "art/art_kit.hpp"
#include "lessons/player_layout.hpp"
#include "platform/movie/module_show.hpp"

namespace g6fuzz {

namespace {

struct UnloadingHost : platform::MovieHost {
  void evaluate(const std::array<double, 8>&) override {}
  void home() override {
    if (show) show->layer().unload();
  }
  platform::ModuleShow* show = nullptr;
};

constexpr int kFramesBeforeTap = 4;
constexpr int kFramesAfterTap = 2;

}  // namespace

std::vector<std::string> playModule(std::span<const std::uint8_t> document) {
  UnloadingHost host;
  platform::ModuleShow show{host,
                            {grade6::art::kStageWidth, grade6::art::kStageHeight,
                             grade6::player_layout::kModulePlacement}};
  host.show = &show;
  platform::MovieLayer& layer = show.layer();

  // The frames go on whether or not the module is ready, as the app's do.
  layer.load(document, "fuzz");
  show.loop.advance(0);
  show.frames(kFramesBeforeTap);
  for (const auto& child : layer.children()) {
    if (child->kind() != platform::DisplayObject::Kind::Button) continue;
    show.tap(*child);
    break;
  }
  show.frames(kFramesAfterTap);
  return show.log.lines();
}

}  // namespace g6fuzz
