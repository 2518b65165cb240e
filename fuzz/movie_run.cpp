#include "fuzz/movie_run.hpp"

#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/movie/movie_layer.hpp"

namespace g6fuzz {

namespace {

struct UnloadingHost : platform::MovieHost {
  void evaluate(const std::array<double, 8>&) override {}
  void home() override {
    if (layer) layer->unload();
  }
  platform::MovieLayer* layer = nullptr;
};

constexpr int kFramesBeforeTap = 4;
constexpr int kFramesAfterTap = 2;

}  // namespace

std::vector<std::string> playModule(std::span<const std::uint8_t> document) {
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::Stage stage{loop, 1000, 720};
  platform::DebugLog log;
  log.setSink([](std::string_view) {});
  log.startRecording();
  UnloadingHost host;
  auto* layer = stage.root().make<platform::MovieLayer>("loadert", loop, stage, log, host);
  host.layer = layer;
  layer->setScale(1.2, 1.2);
  layer->setX(20);

  layer->load(document, "fuzz");
  loop.advance(0);
  for (int i = 0; i < kFramesBeforeTap; ++i) loop.advanceOneFrame();
  for (const auto& child : layer->children()) {
    if (child->kind() != platform::DisplayObject::Kind::Button) continue;
    platform::Point centre = child->localToGlobal(child->bounds().centre());
    stage.pointerDown(centre);
    stage.pointerUp(centre);
    stage.collect();
    break;
  }
  for (int i = 0; i < kFramesAfterTap; ++i) loop.advanceOneFrame();
  return log.lines();
}

}  // namespace g6fuzz
