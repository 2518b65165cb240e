#pragma once
// A module layer shown on a stage of its own on the manual clock (platform/movie/module_show.hpp),
// with a host that records the app's entry points (and counts the seconds it is told to), a
// recording debug log and sound player; and writers of small module and Lottie documents.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "art/art_kit.hpp"
#include "platform/movie/module_show.hpp"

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
  // Unplaced unless told: most tests speak in the module's own units.
  explicit MovieTest(const platform::ModulePlacement& placement = {},
                     platform::ModuleScript::Limits limits = {})
      : show(host, {grade6::art::kStageWidth, grade6::art::kStageHeight, placement}, limits) {
    layer->loaded().connect("count", [this] { ++readyNotices; });
  }

  // Loads and delivers the ready event, after the frames that long sounds take to decode.
  void loadReady(const std::string& bytes, const std::string& name = "m") {
    show.loadReady(bytes, name);
  }
  void tick(int n = 1) { show.frames(n); }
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

  // Outlives the show, whose layer calls it.
  RecordingHost host;
  platform::ModuleShow show;
  platform::ManualClock& clock = show.clock;
  platform::EventLoop& loop = show.loop;
  platform::RecordingSoundPlayer& sound = show.sound;
  platform::Stage& stage = show.stage;
  platform::DebugLog& log = show.log;
  platform::MovieLayer* layer = &show.layer();
  int readyNotices = 0;
};

}  // namespace g6test
