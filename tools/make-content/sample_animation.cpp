#include "tools/make-content/sample_animation.hpp"

#include <vector>

#include "tools/make-content/movie_document.hpp"

namespace grade6::tools {

namespace {

using Json = nlohmann::ordered_json;

Json still(const Json& value) {
  return Json{{"a", 0}, {"k", value}};
}

// Keyframes from `values[i]` at `times[i]`, eased in and out.
Json moving(const std::vector<int>& times, const std::vector<Json>& values) {
  Json keys = Json::array();
  for (std::size_t i = 0; i < times.size(); ++i) {
    Json key = {{"t", times[i]}, {"s", values[i]}};
    if (i + 1 < times.size()) {
      key["e"] = values[i + 1];
      key["i"] = {{"x", {0.5}}, {"y", {1}}};
      key["o"] = {{"x", {0.5}}, {"y", {0}}};
    }
    keys.push_back(key);
  }
  return Json{{"a", 1}, {"k", keys}};
}

Json transform(Json position, Json rotation) {
  return {{"o", still(100)},
          {"r", std::move(rotation)},
          {"p", std::move(position)},
          {"a", still({0, 0, 0})},
          {"s", still({100, 100, 100})}};
}

Json layer(int index, int frames, Json ks, Json shape, std::vector<double> colour) {
  return {{"ty", 4},
          {"ind", index},
          {"ip", 0},
          {"op", frames},
          {"st", 0},
          {"ks", std::move(ks)},
          {"shapes", {std::move(shape), {{"ty", "fl"}, {"c", still(colour)}, {"o", still(100)}}}}};
}

}  // namespace

nlohmann::ordered_json sampleAnimation(int frames, Backdrop backdrop) {
  const int half = frames / 2;
  Json layers = Json::array();
  // Top of the stacking order first.
  layers.push_back(layer(
      1, frames,
      transform(
          moving({0, half, frames}, {Json{170, 430, 0}, Json{400, 170, 0}, Json{630, 430, 0}}),
          still(0)),
      {{"ty", "el"}, {"p", still({0, 0})}, {"s", still({110, 110})}}, {0.96, 0.62, 0.18, 1}));
  layers.push_back(
      layer(2, frames, transform(still({640, 200, 0}), moving({0, frames}, {Json{0}, Json{180}})),
            {{"ty", "rc"}, {"p", still({0, 0})}, {"s", still({90, 90})}, {"r", still(12)}},
            {0.27, 0.7, 0.66, 1}));
  if (backdrop == Backdrop::Shown)
    layers.push_back(layer(3, frames, transform(still({0, 0, 0}), still(0)),
                           {{"ty", "rc"},
                            {"p", still({kMovieWidth / 2.0, kMovieHeight / 2.0})},
                            {"s", still({kMovieWidth, kMovieHeight})},
                            {"r", still(24)}},
                           {0.93, 0.95, 0.99, 1}));
  return {{"v", "5.5.2"},     {"fr", 30},          {"ip", 0},         {"op", frames},
          {"w", kMovieWidth}, {"h", kMovieHeight}, {"layers", layers}};
}

}  // namespace grade6::tools
