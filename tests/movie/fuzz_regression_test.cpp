// Inputs that once broke a fuzz target run, replayed through that run (fuzz/movie_run.cpp), and
// the limit on what the vector library is asked to build that they led to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/movie_run.hpp"
#include "movie_fixture.hpp"
#include "tests/support/row_names.hpp"

namespace g6test {
namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each saved input NAME.movie has beside it NAME.log: the log lines its run must write, one a
// line, the guard's refusal or stop among them.
std::vector<std::string> readLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(FuzzRegressionTest, EverySavedInputWritesTheLogItsGuardPromises) {
  const std::filesystem::path folder = G6_MOVIE_FUZZ_REGRESSIONS;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".movie") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++replayed;
    auto expected = std::filesystem::path(entry.path()).replace_extension(".log");
    ASSERT_TRUE(std::filesystem::exists(expected)) << "no " << expected.filename();
    EXPECT_EQ(g6fuzz::playModule(readFile(entry.path())), readLines(expected));
  }
  EXPECT_GT(replayed, 0);
}

// A shape layer drawing `shapes` (the items of one list, repeaters among them) in an animation
// with `assets`.
Json animationWith(Json shapes, Json layers = Json::array(), Json assets = Json::array()) {
  Json animation = lottie(10);
  animation["layers"][0]["shapes"] = std::move(shapes);
  for (auto& layer : layers) animation["layers"].push_back(std::move(layer));
  animation["assets"] = std::move(assets);
  return animation;
}

Json repeater(double copies) {
  auto still = [](Json v) { return Json{{"a", 0}, {"k", v}}; };
  return {{"ty", "rp"},
          {"c", still(copies)},
          {"o", still(0)},
          {"tr",
           {{"ty", "tr"},
            {"p", still({1, 0})},
            {"a", still({0, 0})},
            {"s", still({100, 100})},
            {"r", still(0)},
            {"so", still(100)},
            {"eo", still(100)}}}};
}

Json precomposition(const std::string& asset) {
  Json layer = lottie(10)["layers"][0];
  layer.erase("shapes");
  layer["ty"] = 0;
  layer["refId"] = asset;
  layer["w"] = 100;
  layer["h"] = 100;
  return layer;
}

struct Drawing {
  const char* name;
  Json animation;
  bool loads;
};

std::ostream& operator<<(std::ostream& out, const Drawing& d) {
  return out << d.name;
}

class ShapeLimitTest : public MovieTest, public ::testing::WithParamInterface<Drawing> {};

TEST_P(ShapeLimitTest, LoadsOrIsRefusedWhole) {
  Json doc = {{"movie", 1}, {"width", 100}, {"height", 100}, {"animation", GetParam().animation}};
  loadReady(doc.dump());
  EXPECT_EQ(layer->ready(), GetParam().loads);
  if (!GetParam().loads) {
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Movie module m not loaded: the animation draws too many shapes"}));
  }
}

const Json kSquare = lottie(10)["layers"][0]["shapes"];

Json withRepeaters(std::vector<double> copies) {
  Json shapes = kSquare;
  for (double c : copies) shapes.push_back(repeater(c));
  return shapes;
}

// Keyframed copies count by their largest value.
Json withKeyframedRepeater(double most) {
  Json shapes = withRepeaters({1});
  shapes.back()["c"] = {{"a", 1}, {"k", {{{"t", 0}, {"s", {2}}}, {{"t", 5}, {"s", {most}}}}}};
  return shapes;
}

// `levels` assets, each using the next `fan` times; the last draws the square.
Json fanOut(int levels, int fan) {
  Json assets = Json::array();
  for (int level = 0; level < levels; ++level) {
    Json layers = Json::array();
    for (int i = 0; i < fan; ++i) layers.push_back(precomposition("a" + std::to_string(level + 1)));
    assets.push_back({{"id", "a" + std::to_string(level)}, {"layers", layers}});
  }
  assets.push_back({{"id", "a" + std::to_string(levels)}, {"layers", lottie(10)["layers"]}});
  return assets;
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ShapeLimitTest,
    ::testing::Values(
        Drawing{"RepeaterOfAHundred", animationWith(withRepeaters({100})), true},
        Drawing{"RepeatersThatMultiplyPastTheLimit", animationWith(withRepeaters({100, 100})),
                false},
        Drawing{"RepeaterInAGroup",
                animationWith({{{"ty", "gr"}, {"it", withRepeaters({100000})}}}), false},
        Drawing{"KeyframedCopies", animationWith(withKeyframedRepeater(1e6)), false},
        Drawing{"PrecompositionsUsedAThousandTimes",
                animationWith(kSquare, {precomposition("a0")}, fanOut(3, 10)), true},
        Drawing{"PrecompositionsUsedAMillionTimes",
                animationWith(kSquare, {precomposition("a0")}, fanOut(6, 10)), false},
        Drawing{"PrecompositionOfItself",
                animationWith(kSquare, {precomposition("a")},
                              Json::array({{{"id", "a"}, {"layers", {precomposition("a")}}}})),
                false}),
    byName);

}  // namespace
}  // namespace g6test
