// A module's labels in the player stand out from what is under them, with an animation of its
// own under them or none: the contrast between a label's ink and the pixels around it, as the
// web's rules for text reckon it, is at least 4.5.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lessons/module_player.hpp"
#include "platform/display/controls.hpp"
#include "platform/movie/movie_layer.hpp"
#include "platform/render/renderer.hpp"
#include "tests/app/app_harness.hpp"
#include "tests/render/drawn_pixels.hpp"
#include "tests/support/row_names.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6 {
namespace {

constexpr double kLeastContrast = 4.5;
constexpr const char* kPath = "orvin/grd06/olum/f3/o_f3_i2";

// Labels where a page's corners and edges are, and in its middle, in the script's own colour.
const std::string kLabelsOnly =
    R"M({"movie": 1, "width": 800, "height": 600, "frames": 30, "script": )M"
    R"M("movie.label('top', 400, 30, 'پرسش ۱ از ۳') movie.label('left', 70, 300, 'چپ') )M"
    R"M(movie.label('middle', 400, 300, 'به ۲ از ۳ پرسش در بار اول درست جواب دادی.') )M"
    R"M(movie.label('low', 700, 520, 'زمان: ۰:۱۲')"})M";

struct ContrastCase {
  const char* name;
  std::string document;
  bool seekbar;
};

void PrintTo(const ContrastCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayerPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override { app.startToMainMenu(); }
  void open(const std::string& document, bool seekbar) {
    ASSERT_TRUE(app.storage.writeFile(std::string(kPath) + ".movie",
                                      platform::Bytes(document.begin(), document.end())));
    app.shell->tarnsationfxto("p5_3");
    app.shell->player().openModule(kPath, "o_f3_i2", seekbar);
    app.loop.advance(0);
    ASSERT_EQ(app.label(), "loader");
    layer = dynamic_cast<platform::MovieLayer*>(app.stage.root().child("loader"));
    ASSERT_TRUE(layer && layer->ready());
  }

  // The labels the module's script shows: text fields of its own, drawn without a box.
  std::vector<platform::TextField*> labels() const {
    std::vector<platform::TextField*> found;
    for (const auto& child : layer->children())
      if (auto* field = dynamic_cast<platform::TextField*>(child.get());
          field && field->visible() && !field->text().empty() &&
          field->look().shape == platform::Shape::None)
        found.push_back(field);
    return found;
  }

  // Where the animation draws, the page under it changes nothing: the animation's own edges
  // are a hair short of opaque, and there, only a hair, what is under it shows through.
  void expectUnderTheAnimation() {
    auto* page = app.stage.screen().child("backdrop");
    ASSERT_NE(page, nullptr);
    const auto drawn = g6test::drawnPixels(renderer, app.stage, *page);
    constexpr int kCorner = 40;
    const platform::Rect inner{20 + kCorner, kCorner, 960 - 2 * kCorner, 720 - 2 * kCorner};
    int samples = 0, changed = 0, most = 0;
    for (int y = int(inner.y); y < int(inner.y + inner.height); y += 2)
      for (int x = int(inner.x); x < int(inner.x + inner.width); x += 2, ++samples) {
        const std::uint32_t a = drawn.with->pixel(x, y), b = drawn.without->pixel(x, y);
        if (a == b) continue;
        ++changed;
        for (int shift : {0, 8, 16})
          most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
      }
    EXPECT_LT(changed, samples / 100);
    EXPECT_LE(most, 12);
  }

  testing::AppHarness app;
  platform::MovieLayer* layer = nullptr;
  platform::Renderer renderer;
};

class ModuleContrastTest : public PlayerPixelsTest,
                           public ::testing::WithParamInterface<ContrastCase> {};

// The ink is the pixel that differs most from what lies under it; around it is what the label
// leaves to be seen within a few pixels of its ink, taken at its middle shade so that a
// neighbour's ink does not count.
TEST_P(ModuleContrastTest, EveryLabelStandsOutFromWhatIsAroundIt) {
  ASSERT_NO_FATAL_FAILURE(open(GetParam().document, GetParam().seekbar));
  const auto shown = labels();
  ASSERT_FALSE(shown.empty());
  for (platform::TextField* label : shown) {
    SCOPED_TRACE(label->name());
    const auto drawn = g6test::drawnPixels(renderer, app.stage, *label);
    ASSERT_FALSE(drawn.box.empty()) << "the label draws nothing";
    double ink = 0, most = -1;
    for (int y = int(drawn.box.y); y < int(drawn.box.y + drawn.box.height); ++y)
      for (int x = int(drawn.box.x); x < int(drawn.box.x + drawn.box.width); ++x) {
        const double on = g6test::luminance(drawn.with->pixel(x, y));
        const double under = g6test::luminance(drawn.without->pixel(x, y));
        if (std::abs(on - under) > most) most = std::abs(on - under), ink = on;
      }
    std::vector<double> around;
    constexpr int kAround = 4;
    for (int y = int(drawn.box.y) - kAround; y < int(drawn.box.y + drawn.box.height) + kAround; ++y)
      for (int x = int(drawn.box.x) - kAround; x < int(drawn.box.x + drawn.box.width) + kAround;
           ++x)
        if (x >= 0 && y >= 0 && x < drawn.without->width() && y < drawn.without->height())
          around.push_back(g6test::luminance(drawn.without->pixel(x, y)));
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    const double ratio = g6test::contrast(ink, around[around.size() / 2]);
    EXPECT_GE(ratio, kLeastContrast) << "ink " << ink << " around " << around[around.size() / 2];
  }
}

// The player's page lies under a module's animation: where the animation draws, the page
// changes nothing.
TEST_F(PlayerPixelsTest, ThePageLiesUnderTheAnimation) {
  for (const char* name : {"o_f3_a1", "o_f3_i2"}) {
    SCOPED_TRACE(name);
    const auto kind = name[5] == 'a' ? tools::ModuleKind::Unscored : tools::ModuleKind::Exercise;
    ASSERT_NO_FATAL_FAILURE(
        open(tools::movieDocument({name, kind, "olum", 3}), kind == tools::ModuleKind::Unscored));
    ASSERT_NO_FATAL_FAILURE(expectUnderTheAnimation());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleContrastTest,
    ::testing::Values(
        ContrastCase{"labels_without_an_animation", kLabelsOnly, false},
        ContrastCase{
            "a_smaller_module_without_an_animation",
            R"M({"movie": 1, "width": 400, "height": 300, "frames": 30, "script": )M"
            R"M("movie.label('corner', 40, 20, 'یک') movie.label('middle', 200, 150, 'دو')"})M",
            false},
        ContrastCase{"sample_exercise",
                     tools::movieDocument({"o_f3_i2", tools::ModuleKind::Exercise, "olum", 3}),
                     false},
        ContrastCase{"sample_explanation",
                     tools::movieDocument({"o_f3_a1", tools::ModuleKind::Unscored, "olum", 3}),
                     true}),
    g6test::byName);

}  // namespace
}  // namespace grade6
