#pragma once
// A module layer on a stage on the manual clock, with a host that records the app's entry points
// (and counts the seconds it is told to) and a recording debug log; and writers of small module and
// Lottie documents.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/loop/event_loop.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/sound/sound_player.hpp"

namespace g6test {

// Key order kept, as the tools that write Lottie keep it.
using Json = nlohmann::ordered_json;

struct RecordingHost : platform::MovieHost {
  void evaluate(const std::array<double, 8>& values) override {
    evaluations.push_back(values);
    if (onEvaluate) onEvaluate();
  }
  void home() override {
    ++homes;
    if (onHome) onHome();
  }
  double elapsed() const override { return seconds; }
  std::vector<std::array<double, 8>> evaluations;
  double seconds = 0;  // what app.elapsed() gives
  int homes = 0;
  std::function<void()> onEvaluate;
  std::function<void()> onHome;
};

// A Lottie animation of `frames` frames, `side` x `side` (whole numbers: the vector library
// refuses a fractional size): a red square over the whole of it and,
// from frame `blueFrom` on (1-based; 0: never), a blue rectangle over its left half.
inline Json lottie(int frames, int side = 100, int blueFrom = 0) {
  auto still = [](double v) { return Json{{"a", 0}, {"k", v}}; };
  auto stillList = [](std::vector<double> v) { return Json{{"a", 0}, {"k", v}}; };
  Json transform = {{"o", still(100)},
                    {"r", still(0)},
                    {"p", stillList({0, 0, 0})},
                    {"a", stillList({0, 0, 0})},
                    {"s", stillList({100, 100, 100})}};
  auto layer = [&](int index, int from, std::vector<double> centre, std::vector<double> size,
                   std::vector<double> colour) {
    return Json{{"ty", 4},
                {"ind", index},
                {"ip", from},
                {"op", frames},
                {"st", 0},
                {"ks", transform},
                {"shapes",
                 {{{"ty", "rc"}, {"p", stillList(centre)}, {"s", stillList(size)}, {"r", still(0)}},
                  {{"ty", "fl"}, {"c", stillList(colour)}, {"o", still(100)}}}}};
  };
  Json layers = Json::array();
  if (blueFrom > 0)
    layers.push_back(
        layer(1, blueFrom - 1, {side / 4.0, side / 2.0}, {side / 2.0, side * 1.0}, {0, 0, 1, 1}));
  layers.push_back(layer(2, 0, {side / 2.0, side / 2.0}, {side * 1.0, side * 1.0}, {1, 0, 0, 1}));
  return {{"v", "5.5.2"}, {"fr", 30},  {"ip", 0},         {"op", frames},
          {"w", side},    {"h", side}, {"layers", layers}};
}

// A module document: `frames` frames, an optional script.
inline std::string module(int frames, const std::string& script = {}) {
  Json doc = {{"movie", 1}, {"width", 800}, {"height", 600}, {"frames", frames}};
  if (!script.empty()) doc["script"] = script;
  return doc.dump();
}

class MovieTest : public ::testing::Test {
 protected:
  MovieTest() {
    log.setSink([](std::string_view) {});
    log.startRecording();
    layer = stage.root().make<platform::MovieLayer>("loader", loop, stage, log, host);
    layer->loaded().connect("count", [this] { ++readyNotices; });
  }

  // Loads and delivers the ready event, after the frames that long sounds take to decode.
  void loadReady(const std::string& bytes, const std::string& name = "m") {
    layer->load(bytes, name);
    loop.advance(0);
    for (int i = 0; i < 1000 && layer->state() == platform::MovieLayer::State::Loading; ++i)
      loop.advanceOneFrame();
  }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) loop.advanceOneFrame();
  }
  // Loads a module whose top level prints each expression, and expects each printed as given,
  // with the script still running afterwards.
  void expectPrinted(const std::vector<std::pair<std::string, std::string>>& cases) {
    std::string script;
    std::vector<std::string> expected;
    for (const auto& [expression, printed] : cases) {
      script += "print(" + expression + ")\n";
      expected.push_back("Movie module m: " + printed);
    }
    loadReady(module(10, script));
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(layer->scriptRunning());
  }
  // Every argument list of app.evaluate so far, first value only.
  std::vector<double> evaluated() const {
    std::vector<double> firsts;
    for (const auto& values : host.evaluations) firsts.push_back(values[0]);
    return firsts;
  }

  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  // Outlives the layer, which the stage owns.
  platform::RecordingSoundPlayer sound;
  platform::Stage stage{loop, 1000, 720};
  platform::DebugLog log;
  RecordingHost host;
  platform::MovieLayer* layer = nullptr;
  int readyNotices = 0;
};

}  // namespace g6test
