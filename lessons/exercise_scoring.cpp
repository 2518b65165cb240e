/*
 * Turns an exercise's counted ticks into a stored score, a random cheer and a delayed way back.
 * Ticks add up in the shared AppState; evaluate stops the timer, scores the count, runs welldone,
 * then writes and rereads the scores. Called by itself, welldone gives the movie and the return
 * without a score. At most one return is pending, under the id in pendingReturn_.
 */
#include "lessons/exercise_scoring.hpp"

#include <charconv>
#include <cmath>
#include <random>

#include "content/storage_layout.hpp"
#include "lessons/player_layers.hpp"
#include "lessons/player_layout.hpp"
#include "platform/movie/movie_layer.hpp"
#include "store/database.hpp"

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
  // The whole text must be a finite number: "12" gives 12, while "12s", " 12", "inf" and an empty
  // text give 0.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : 0;
}

std::string formatTime(double t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", t);
  return buffer;
}

}  // namespace

// p[0] and p[7] are not read. With p[1] to p[6] = 30, 31, 60, 61, 90, 91, a time of 29 gives "4"
// and 45 gives "3"; 60 lies in the gap before 61 and gives "2".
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

ExerciseScoring::ExerciseScoring(platform::EventLoop& loop, platform::Stage& stage,
                                 const platform::Storage& storage, platform::DebugLog& log,
                                 AppState& state, Database& database, HandlerRegistry& handlers,
                                 Navigation& navigation, OpenTestId openTestId)
    : loop_(loop),
      stage_(stage),
      storage_(storage),
      log_(log),
      state_(state),
      database_(database),
      navigation_(navigation),
      openTestId_(std::move(openTestId)),
      uniform_(standardUniform()),
      encouragementHost_(log, navigation) {
  handlers.add("timerListener", [this] { timerListener(); });
  handlers.add("welldone", [this] { welldone(); });
  handlers.add("evaluate", HandlerRegistry::Handler([this](const HandlerCall& call) {
                 // Missing arguments stay 0 and extra ones are dropped; with all bands 0, a count
                 // of 0 or more scores "1".
                 std::array<double, 8> p{};
                 for (std::size_t i = 0; i < p.size() && i < call.args.size(); ++i)
                   p[i] = numberOr0(call.args[i]);
                 evaluate(p);
               }));
}

ExerciseScoring::~ExerciseScoring() {
  // The scheduled callback holds `this`, so it must not outlive the object.
  cancelReturn();
}

void ExerciseScoring::timerListener() {
  state_.timedone += 1;
}

void ExerciseScoring::evaluate(const std::array<double, 8>& p) {
  AppState& state = state_;
  if (state.myTimer) state.myTimer->stop();
  log_.write("timedone= " + formatTime(state.timedone));
  state.myresult = scoreForTime(state.timedone, p);
  log_.write("myresult= " + state.myresult);
  welldone();
  database_.WriteScore(openTestId_(), state.myresult);
  database_.readScore();
}

void ExerciseScoring::welldone() {
  AppState& state = state_;
  platform::Stage& stage = stage_;
  // A draw of 0.5 gives floor(9.5) + 1 = 10, so t10.
  int n = static_cast<int>(std::floor(uniform_() * kEncouragements)) + 1;
  n = std::clamp(n, 1, kEncouragements);  // a source that returns 1 must not make t20
  const std::string file = std::string(layout::tashvigh) + "/t" + std::to_string(n) +
                           std::string(layout::kModuleExtension);
  log_.write(file);

  platform::MovieLayer* layer = showLayer(stage, state.loadert, "loadert");
  if (layer) {
    stage.root().bringToTop(*layer);
    // Until its movie is ready: the player then places it clear of what the stage shows.
    player_layout::kModulePlacement.applyTo(*layer);
    // A missing or unreadable movie leaves the layer empty; the score and the return go on.
    if (auto bytes = storage_.readFile(file); !bytes) {
      log_.write("encouragement not read: " + bytes.error());
      layer->unload();
    } else {
      state.encouragementBytes = std::move(*bytes);
      encouragementHost_.shown(file);
      layer->load(state.encouragementBytes, file);
      state.encouragementBytes.clear();
    }
  }

  // A second cheer within the delay replaces the first return instead of adding one.
  cancelReturn();
  // Taken now, so the return works from the label current at the cheer, whatever is shown when the
  // delay ends.
  const std::string label = navigation_.currentLabel();
  pendingReturn_ = loop_.setTimeout(kReturnDelay, [this, label] {
    // This timeout has fired, so its id is dropped before navigating; a cancelReturn reached from
    // there finds nothing to clear.
    pendingReturn_.reset();
    navigation_.gotobacksatage(label);
  });
}

void ExerciseScoring::cancelReturn() {
  if (pendingReturn_) loop_.clearTimeout(*pendingReturn_);
  pendingReturn_.reset();
}

}  // namespace grade6
