// A module whose script sets many long labels on every frame: the frame tick (the script's
// on_frame) and the whole frame drawn onto a surface of the stage's size. `Labels/COUNT/BYTES/NEW`
// sets COUNT labels of BYTES bytes each; with NEW 1 every label's text is new on every frame, so
// no kept layout can serve it, with 0 the texts stay the same. The anchor, as in
// bench_screen_frame, is a clear and a copy of a surface of the same size; `x_anchor` is the
// frame's time over the anchor's, and `text_kib` the script text the layer holds afterwards. A
// script that would hold more text than the layer allows is stopped, and says so.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "art/art_kit.hpp"
#include "bench/frame_anchor.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/module_show.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/surface.hpp"

namespace {

struct NoHost : platform::MovieHost {
  void evaluate(const std::array<double, 8>&) override {}
  void home() override {}
};

// Words of Latin letters, so that the text is broken into runs and shaped as a real one is.
std::string script(int count, int bytes, bool fresh) {
  return "local base = ('lorem ipsum dolor '):rep(" + std::to_string(bytes / 18 + 1) + "):sub(1, " +
         std::to_string(bytes - 8) +
         ")\n"
         "function on_frame(n)\n"
         "  for i = 1, " +
         std::to_string(count) +
         " do\n"
         "    movie.label('l' .. i, (i % 16) * 50, (i // 16) * 40, base .. string.format('%08d', " +
         (fresh ? "n * 1000 + i" : "i") +
         "))\n"
         "  end\n"
         "end\n";
}

std::string document(const std::string& source) {
  std::string quoted;
  for (char c : source) {
    if (c == '\n')
      quoted += "\\n";
    else if (c == '"' || c == '\\')
      quoted += std::string("\\") + c;
    else
      quoted += c;
  }
  return R"({"movie": 1, "width": 800, "height": 600, "frames": 1000000, "script": ")" + quoted +
         "\"}";
}

void BM_Labels(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int bytes = static_cast<int>(state.range(1));
  const bool fresh = state.range(2) != 0;
  NoHost host;
  // At the module's own size, not the player's placement: the figures of docs/PERFORMANCE.md
  // are of the labels laid out at that size.
  platform::ModuleShow show{host, {grade6::art::kStageWidth, grade6::art::kStageHeight, {}}};
  platform::MovieLayer* layer = &show.layer();
  show.loadReady(document(script(count, bytes, fresh)), "labels");
  platform::Renderer renderer;
  auto surface = std::move(*platform::Surface::create(static_cast<int>(show.stage.width()),
                                                      static_cast<int>(show.stage.height())));
  const double anchor = g6bench::anchorSeconds(*surface);

  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    show.frames(1);
    benchmark::DoNotOptimize(renderer.draw(show.stage, *surface).ok());
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["x_anchor"] = seconds / static_cast<double>(state.iterations()) / anchor;
  std::size_t text = 0;
  for (const auto& child : layer->children())
    if (auto* field = dynamic_cast<const platform::TextField*>(child.get()))
      text += field->text().size();
  state.counters["text_kib"] = static_cast<double>(text) / 1024;
  if (!layer->scriptRunning()) state.SetLabel("script stopped");
}
BENCHMARK(BM_Labels)
    ->ArgNames({"count", "bytes", "new"})
    ->Args({8, 64, 1})
    ->Args({256, 64, 1})
    ->Args({4, 4096, 1})
    ->Args({16, 1024, 0})
    ->Args({16, 1024, 1})
    ->Args({64, 1024, 1})
    ->Args({16, 4096, 0})
    ->Args({16, 4096, 1})
    ->Args({64, 4096, 0})
    ->Args({64, 4096, 1})
    ->Args({256, 1024, 1})
    ->Args({256, 4096, 0})
    ->Args({256, 4096, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
