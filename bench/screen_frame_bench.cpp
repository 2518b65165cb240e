// A full frame of the app's busiest screens, drawn by the renderer onto a surface of the stage's
// size: the main menu, the busiest Riazi lesson page (14 items and 10 star displays), the nine
// subject screens (every lesson offered for download) and the player with a sample
// Lottie module playing, whose frame tick is also measured alone. The anchor is a clear and a
// copy of a surface of the same size, measured in the same run; `x_anchor` is the frame's time
// over the anchor's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "art/art_kit.hpp"
#include "bench/frame_anchor.hpp"
#include "lessons/module_player.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/platform.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/surface.hpp"
#include "tests/support/loop_pump.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_shell.hpp"
#include "tools/make-content/movie_document.hpp"

namespace {

// The app on the manual clock with fresh storage, both packs in place, at the main menu.
struct App {
  g6test::TempDir dir{"g6bench"};
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  // Before the stage: a module's layer hands its sounds back to the player when it goes.
  platform::RecordingSoundPlayer sound;
  platform::Stage stage{loop, grade6::art::kStageWidth, grade6::art::kStageHeight};
  platform::Storage storage{dir.path() / "private", dir.path() / "install"};
  platform::DebugLog log;
  platform::ScriptedPermission permission{loop, platform::ScriptedPermission::Mode::Granted};
  platform::ManualNetworkWatch networkWatch;
  platform::RecordingBrowser browser;
  std::unique_ptr<platform::Network> network =
      std::move(platform::Network::create(loop, "").value());
  platform::Platform platform{loop,  stage,    storage,      log,    permission,
                              sound, *network, networkWatch, browser};
  std::unique_ptr<grade6::testing::TestShell> shell;
  platform::Renderer renderer;
  std::unique_ptr<platform::Surface> surface;

  App() {
    std::filesystem::create_directories(dir.path() / "install/db");
    std::filesystem::copy_file(G6_SHIPPED_DB, dir.path() / "install/db/vemo.idf");
    (void)storage.makeFolder("orvin/grd06/tashvigh");
    (void)storage.makeFolder("orvin/grd06/tizer");
    log.setSink([](std::string_view) {});
    grade6::ServerSettings servers;
    servers.contentHost = servers.portalHost = "127.0.0.1:9";  // nothing answers there
    shell = std::make_unique<grade6::testing::TestShell>(platform, servers);
    shell->launch();
    // The start-up waits for the content server's answer (a refusal here) before it plays on.
    g6test::deliverUntilQuiet(loop);
    loop.advance(platform::millis(4000));
    if (shell->currentLabel() != "maina") throw std::runtime_error("the app did not start");
    surface = std::move(*platform::Surface::create(static_cast<int>(stage.width()),
                                                   static_cast<int>(stage.height())));
  }
  void draw() { benchmark::DoNotOptimize(renderer.draw(stage, *surface).ok()); }
};

template <class Frame>
void measure(benchmark::State& state, App& app, Frame frame) {
  const double anchor = g6bench::anchorSeconds(*app.surface);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["x_anchor"] = seconds / static_cast<double>(state.iterations()) / anchor;
}

void BM_MainMenuFrame(benchmark::State& state) {
  App app;
  measure(state, app, [&] {
    app.loop.advanceOneFrame();
    app.draw();
  });
}
BENCHMARK(BM_MainMenuFrame);

void BM_BusiestLessonPageFrame(benchmark::State& state) {
  App app;
  app.shell->tarnsationfxto("p6_1");
  measure(state, app, [&] {
    app.loop.advanceOneFrame();
    app.draw();
  });
}
BENCHMARK(BM_BusiestLessonPageFrame);

// The subject screens "PLANET1" to "PLANET9", every lesson offered for download; the seventh has
// the most lessons (24).
void BM_SubjectScreenFrame(benchmark::State& state) {
  App app;
  const std::string label = "PLANET" + std::to_string(state.range(0));
  app.shell->tarnsationfxto(label);
  if (app.shell->currentLabel() != label) throw std::runtime_error("no subject screen " + label);
  measure(state, app, [&] {
    app.loop.advanceOneFrame();
    app.draw();
  });
}
BENCHMARK(BM_SubjectScreenFrame)->DenseRange(1, 9);

// The player with a sample module playing, on from the start whenever it has reached its last
// frame: its frame tick alone (the module's timeline, its Lottie frame, the knob), and the tick
// with the whole frame drawn.
void playerFrame(benchmark::State& state, bool draw) {
  App app;
  const std::string path = "orvin/grd06/olum/f3/o_f3_a1";
  const std::string document =
      grade6::tools::movieDocument({"o_f3_a1", grade6::tools::ModuleKind::Unscored});
  (void)app.storage.writeFile(path + ".movie", platform::Bytes(document.begin(), document.end()));
  app.shell->tarnsationfxto("p5_3");
  app.shell->player().openModule(path, "", true);
  app.loop.advance(0);
  if (app.shell->currentLabel() != "loader") throw std::runtime_error("the player did not open");
  auto* layer = dynamic_cast<platform::MovieLayer*>(app.stage.root().child("loader"));
  double resampled = 0;
  measure(state, app, [&] {
    if (layer && layer->frame() == layer->frameCount()) layer->go(1);
    app.loop.advanceOneFrame();
    if (!draw) return;
    app.draw();
    const platform::ScaledPictureCache& picture = app.renderer.scaledPicture();
    const double area = static_cast<double>(picture.x1 - picture.x0) * (picture.y1 - picture.y0);
    if (area > 0) resampled += static_cast<double>(picture.resampledPixels) / area;
  });
  // The share of the scaled picture's pixels resampled in a frame.
  if (draw) state.counters["resampled"] = resampled / static_cast<double>(state.iterations());
}

void BM_PlayerFrameTick(benchmark::State& state) {
  playerFrame(state, false);
}
BENCHMARK(BM_PlayerFrameTick);

void BM_PlayerFrame(benchmark::State& state) {
  playerFrame(state, true);
}
BENCHMARK(BM_PlayerFrame);

}  // namespace

BENCHMARK_MAIN();
