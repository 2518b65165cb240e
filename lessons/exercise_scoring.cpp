#include "lessons/exercise_scoring.hpp"

#include <charconv>
#include <cmath>
#include <random>

#include "app/app_shell.hpp"
#include "content/storage_layout.hpp"
#include "lessons/module_player.hpp"
#include "platform/movie/movie_layer.hpp"

namespace grade6 {

namespace {

std::function<double()> standardUniform() {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// A number as the driver or a module passes it; anything else counts 0.
double numberOr0(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : 0;
}

std::string formatTime(double t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", t);
  return buffer;
}

}  // namespace

std::string scoreForTime(double t, const std::array<double, 8>& p) {
  if (t < p[1]) return "4";
  if (p[2] <= t && t < p[3]) return "3";
  if (p[4] <= t && t < p[5]) return "2";
  if (t >= p[6]) return "1";
  // In a gap: the band whose lower bound comes next.
  if (t < p[2]) return "3";
  if (t < p[4]) return "2";
  return "1";
}

ExerciseScoring::ExerciseScoring(AppShell& shell)
    : shell_(shell), uniform_(standardUniform()), encouragementHost_(shell) {
  HandlerRegistry& handlers = shell_.handlers();
  handlers.add("timerListener", [this] { timerListener(); });
  handlers.add("welldone", [this] { welldone(); });
  handlers.add("evaluate", HandlerRegistry::Handler([this](const HandlerCall& call) {
                 std::array<double, 8> p{};
                 for (std::size_t i = 0; i < p.size() && i < call.args.size(); ++i)
                   p[i] = numberOr0(call.args[i]);
                 evaluate(p);
               }));
}

ExerciseScoring::~ExerciseScoring() {
  cancelReturn();
}

void ExerciseScoring::timerListener() {
  shell_.state().timedone += 1;
}

void ExerciseScoring::evaluate(const std::array<double, 8>& p) {
  AppState& state = shell_.state();
  if (state.myTimer) state.myTimer->stop();
  shell_.log().write("timedone= " + formatTime(state.timedone));
  state.myresult = scoreForTime(state.timedone, p);
  shell_.log().write("myresult= " + state.myresult);
  welldone();
  Database& database = shell_.database();
  database.WriteScore(shell_.player().testid(), state.myresult);
  database.readScore();
}

void ExerciseScoring::welldone() {
  AppState& state = shell_.state();
  platform::Stage& stage = shell_.stage();
  int n = static_cast<int>(std::floor(uniform_() * kEncouragements)) + 1;
  n = std::clamp(n, 1, kEncouragements);  // a source that returns 1 must not make t20
  const std::string file = std::string(layout::tashvigh) + "/t" + std::to_string(n) +
                           std::string(layout::kModuleExtension);
  shell_.log().write(file);

  platform::MovieLayer* layer = ModulePlayer::showLayer(stage, state.loadert, "loadert");
  if (layer) {
    stage.root().bringToTop(*layer);
    layer->setScale(1.2, 1.2);
    layer->setPosition(20, 0);
    // A missing or unreadable movie leaves the layer empty; the score and the return go on.
    if (auto bytes = shell_.platform().storage.readFile(file); !bytes) {
      shell_.log().write("encouragement not read: " + bytes.error());
      layer->unload();
    } else {
      state.encouragementBytes = std::move(*bytes);
      encouragementHost_.shown(file);
      layer->load(state.encouragementBytes, file);
      state.encouragementBytes.clear();
    }
  }

  cancelReturn();
  const std::string label = shell_.currentLabel();
  pendingReturn_ = shell_.platform().loop.setTimeout(kReturnDelay, [this, label] {
    pendingReturn_.reset();
    shell_.gotobacksatage(label);
  });
}

void ExerciseScoring::cancelReturn() {
  if (pendingReturn_) shell_.platform().loop.clearTimeout(*pendingReturn_);
  pendingReturn_.reset();
}

}  // namespace grade6
