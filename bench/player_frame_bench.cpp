// One frame of the player with a sample module: the frame tick (the module's timeline moves on
// and its Lottie animation draws the new frame) and the whole frame (that tick and the stage
// rendered). The anchor is a clear and a copy of a surface of the stage's size, measured in the
// same run; `x_anchor` is the frame's time over the anchor's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "art/art_kit.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/surface.hpp"
#include "tools/make-content/movie_document.hpp"

namespace {

struct NoHost : platform::MovieHost {
  void evaluate(const std::array<double, 8>&) override {}
  void home() override {}
};

// A module layer placed as the player places it, with the sample exercise loaded and ready.
struct Player {
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::Stage stage{loop, grade6::art::kStageWidth, grade6::art::kStageHeight};
  platform::DebugLog log;
  NoHost host;
  platform::MovieLayer* layer;
  platform::Renderer renderer;
  std::unique_ptr<platform::Surface> surface;

  Player() {
    log.setSink([](std::string_view) {});
    layer = stage.root().make<platform::MovieLayer>("loader", loop, stage, log, host);
    layer->setScale(1.2, 1.2);
    layer->setPosition(20, 0);
    const std::string document =
        grade6::tools::movieDocument({"o_f3_a1", grade6::tools::ModuleKind::Unscored});
    layer->load(document, "o_f3_a1");
    loop.advance(0);
    surface = std::move(*platform::Surface::create(static_cast<int>(stage.width()),
                                                   static_cast<int>(stage.height())));
  }
  void tick() {
    if (layer->frame() == layer->frameCount()) layer->go(1);
    loop.advanceOneFrame();
  }
};

// Seconds per clear-and-copy of a surface of the stage's size.
double anchorSeconds(const platform::Surface& surface) {
  const std::size_t bytes = static_cast<std::size_t>(surface.stride()) * surface.height();
  std::vector<std::uint8_t> target(bytes), scratch(bytes);
  constexpr int kRounds = 200;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::memset(scratch.data(), 0xff, bytes);
    std::memcpy(target.data(), surface.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::DoNotOptimize(scratch.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void report(benchmark::State& state, double anchor, double total) {
  state.counters["x_anchor"] = total / static_cast<double>(state.iterations()) / anchor;
}

void BM_PlayerFrameTick(benchmark::State& state) {
  Player player;
  const double anchor = anchorSeconds(*player.surface);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) player.tick();
  report(state, anchor,
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_PlayerFrameTick);

void BM_PlayerFrameTickAndRender(benchmark::State& state) {
  Player player;
  const double anchor = anchorSeconds(*player.surface);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    player.tick();
    benchmark::DoNotOptimize(player.renderer.draw(player.stage, *player.surface).ok());
  }
  report(state, anchor,
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_PlayerFrameTickAndRender);

}  // namespace

BENCHMARK_MAIN();
