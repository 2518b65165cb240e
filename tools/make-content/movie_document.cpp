#include "tools/make-content/movie_document.hpp"

#include <nlohmann/json.hpp>

#include "tools/make-content/sample_animation.hpp"

namespace grade6::tools {

namespace {

constexpr int kUnscoredFrames = 120;
constexpr int kScoredFrames = 60;

// Module names are letters, digits and underscores, so they go into Lua strings as they are.
std::string unscoredScript(const std::string& name) {
  return "movie.label(\"title\", 40, 40, \"" + name + "\")\n";
}

// Holds its last frame until the pupil taps the button, then finishes with the time bands
// "4" under 30 s, "3" under 60 s, "2" under 90 s, "1" after.
std::string scoredScript(const std::string& name) {
  return unscoredScript(name) +
         "movie.button(\"done\", 300, 260, 200, 80, \"Done\")\n"
         "function on_frame(n)\n"
         "  if n == movie.frames() then movie.stop() end\n"
         "end\n"
         "function on_tap(name)\n"
         "  if name == \"done\" then app.evaluate(0, 30, 30, 60, 60, 90, 90, 0) end\n"
         "end\n";
}

}  // namespace

std::string movieDocument(const LessonModule& module) {
  const bool scored = module.kind != ModuleKind::Unscored;
  nlohmann::ordered_json document = {
      {"movie", 1},
      {"width", kMovieWidth},
      {"height", kMovieHeight},
      {"frames", scored ? kScoredFrames : kUnscoredFrames},
      {"animation", sampleAnimation(scored ? kScoredFrames : kUnscoredFrames)},
      {"script", scored ? scoredScript(module.name) : unscoredScript(module.name)},
  };
  return document.dump(2) + "\n";
}

std::string encouragementDocument() {
  constexpr int kFrames = 45;
  nlohmann::ordered_json document = {
      {"movie", 1},
      {"width", kMovieWidth},
      {"height", kMovieHeight},
      {"frames", kFrames},
      {"animation", sampleAnimation(kFrames, Backdrop::None)},
      {"script", "movie.label(\"cheer\", 400, 120, \"Well done!\")\n"},
  };
  return document.dump(2) + "\n";
}

}  // namespace grade6::tools
