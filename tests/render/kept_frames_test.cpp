// Frames drawn from what a renderer keeps (a scaled picture's bands, round shapes' coverage) on
// no, one and three worker threads, frame after frame as the scene changes, against the same
// frames drawn afresh: every pixel the same, and the bands kept whatever the threads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lessons/player_layout.hpp"
#include "platform/display/controls.hpp"
#include "platform/render/renderer.hpp"
#include "tests/render/pixel_fixtures.hpp"
#include "tests/support/row_names.hpp"

namespace platform {
namespace {

using g6test::samePixels;

constexpr Color kBlue{0xff3a78c8}, kDark{0xff000000}, kShade{0x50000000}, kTinted{0x80c04020};

// A scene and what changes in it between frames.
struct Scene {
  ManualClock clock;
  EventLoop loop{clock};
  Stage stage{loop, 400, 300};
  std::shared_ptr<Image> picture, backdrop;
  std::vector<DisplayObject*> shapes;
};

struct Step {
  const char* name;
  std::function<void(Scene&)> change = {};
  // Of the picture's bands: none resampled, some but under a quarter, all of them, or a spot:
  // fewer pixels than one band holds, in one band or two.
  enum class Bands { Any, None, Few, All, Spot } bands = Bands::Any;
};

struct FramesCase {
  const char* name;
  std::function<void(Scene&)> build;
  std::vector<Step> steps;
};

void invertRows(Image& image, int from, int to) {
  for (int y = from; y < to; ++y)
    for (int x = 0; x < image.width; ++x) image.pixels[y * image.width + x] ^= 0x00ffffff;
}

// The module's picture where the player puts it, over a backdrop of one colour or over noise.
void animation(Scene& s, bool overNoise) {
  if (overNoise) {
    s.stage.screen().make<Picture>("backdrop", g6test::noise(400, 300, 7));
  } else {
    auto* backdrop = s.stage.screen().make<DisplayObject>("backdrop");
    backdrop->setBounds({0, 0, 400, 300});
    backdrop->look().shape = Shape::Rect;
    backdrop->look().fill = Color{0xff24335e};
  }
  s.picture = std::const_pointer_cast<Image>(g6test::noise(300, 220, 99));
  auto* picture = s.stage.screen().make<Picture>("animation", s.picture);
  grade6::player_layout::kModulePlacement.applyTo(*picture);
}

// Frames that each change one pixel in every band, at columns that sweep the picture's width
// over the frames: every column next to where one strip of columns ends and the next begins.
std::vector<Step> columnSweep() {
  std::vector<Step> steps;
  for (int frame = 0; frame < 10; ++frame)
    steps.push_back({"one pixel a band, columns swept", [frame](Scene& s) {
                       for (int k = 0; k < 32 && 7 * k + 3 < 220; ++k)
                         s.picture->pixels[(7 * k + 3) * 300 + (10 * k + frame) % 300] ^= 0xffffff;
                     }});
  return steps;
}

const std::vector<Step> kAnimationSteps = [] {
  std::vector<Step> steps = {
      {"first frame", {}, Step::Bands::All},
      {"unchanged", {}, Step::Bands::None},
      {"five rows", [](Scene& s) { invertRows(*s.picture, 100, 105); }, Step::Bands::Few},
      {"first and last rows",
       [](Scene& s) {
         s.picture->pixels.front() = 0xff00ff00;
         s.picture->pixels.back() = 0xffff0000;
       },
       Step::Bands::Few},
      {"one pixel mid-picture", [](Scene& s) { s.picture->pixels[150 * 300 + 77] = 0; },
       Step::Bands::Spot},
      {"a spot at the right edge",
       [](Scene& s) {
         for (int y = 60; y < 64; ++y) s.picture->pixels[y * 300 + 299] ^= 0x00ffffff;
       },
       Step::Bands::Spot},
      {"every row", [](Scene& s) { invertRows(*s.picture, 0, 220); }, Step::Bands::All},
  };
  for (Step& step : columnSweep()) steps.push_back(std::move(step));
  return steps;
}();

// Round shapes whose edges fall between pixels at odd places, filled and stroked, opaque and
// see-through; over noise, which shows any difference in blending, unless drawn over a scene.
void oddShapes(Scene& s, bool overNoise = true) {
  if (overNoise) {
    s.backdrop = std::const_pointer_cast<Image>(g6test::noise(400, 300, 5));
    s.stage.screen().make<Picture>("backdrop", s.backdrop);
  }
  struct Odd {
    Shape shape;
    Rect box;
    Color fill, stroke;
    double strokeWidth, x, y, scale;
  };
  const Odd odd[] = {
      {Shape::RoundRect, {0, 0, 131, 63}, kBlue, kDark, 1.5, 17.5, 19.25, 1},
      {Shape::RoundRect, {0, 0, 147, 127}, {}, kDark, 2, 215.5, 95.5, 1},
      {Shape::RoundRect, {0, 0, 61, 33}, kBlue, kTinted, 1, 33.75, 201.3, 1.2},
      {Shape::Ellipse, {-9, -9, 18, 18}, kBlue, {}, 0, 147.018, 81.8, 1},
      {Shape::Ellipse, {0, 0, 63, 41}, kShade, kBlue, 3, 301.1, 23.7, 1},
      {Shape::Ellipse, {0, 0, 3, 3}, kDark, {}, 0, 5.5, 290.5, 1},
  };
  for (const Odd& o : odd) {
    auto* shape = s.stage.screen().make<DisplayObject>("shape" + std::to_string(s.shapes.size()));
    shape->setPosition(o.x, o.y);
    shape->setScale(o.scale, o.scale);
    shape->setBounds(o.box);
    shape->look() = {o.shape, o.fill, o.stroke, o.strokeWidth, ""};
    s.shapes.push_back(shape);
  }
}

const std::vector<Step> kShapeSteps = {
    {"first frame"},
    {"kept from the second"},
    {"laid down from coverage"},
    {"colours change",
     [](Scene& s) {
       s.shapes[0]->look().fill = kDark;
       s.shapes[1]->look().stroke = Color{0xffffffff};
       s.shapes[4]->look().fill = kTinted;
     }},
    {"one moves a quarter pixel", [](Scene& s) { s.shapes[2]->setPosition(34, 201.3); }},
    {"moved, kept"},
    {"what lies under them changes", [](Scene& s) { invertRows(*s.backdrop, 0, 300); }},
    {"and again, in part", [](Scene& s) { invertRows(*s.backdrop, 90, 91); }},
};

void PrintTo(const FramesCase& c, std::ostream* os) {
  *os << c.name;
}

class KeptFramesTest : public ::testing::TestWithParam<FramesCase> {};

TEST_P(KeptFramesTest, EveryFrameOnAnyThreadsIsAFreshDraw) {
  const FramesCase& c = GetParam();
  for (int threads : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " worker threads");
    Scene scene;
    c.build(scene);
    Renderer keeping(Renderer::kDefaultBackground, {}, Renderer::ScaledPictures::InBands, {},
                     threads);
    const ScaledPictureCache& cache = keeping.scaledPicture();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.name);
      if (step.change) step.change(scene);
      auto kept = keeping.render(scene.stage);
      auto fresh =
          Renderer(Renderer::kDefaultBackground, {}, Renderer::ScaledPictures::InOneGo, {0, 0}, 0)
              .render(scene.stage);
      ASSERT_TRUE(kept.ok() && fresh.ok());
      EXPECT_TRUE(samePixels(*kept.value(), *fresh.value()));
      switch (step.bands) {
        case Step::Bands::Any:
          break;
        case Step::Bands::None:
          EXPECT_EQ(cache.resampled, 0);
          break;
        case Step::Bands::Few:
          EXPECT_GT(cache.resampled, 0);
          EXPECT_LT(cache.resampled, cache.bands / 4);
          break;
        case Step::Bands::Spot: {
          const long area = static_cast<long>(cache.x1 - cache.x0) * (cache.y1 - cache.y0);
          EXPECT_GT(cache.resampled, 0);
          EXPECT_LE(cache.resampled, 2);
          EXPECT_LT(cache.resampledPixels * cache.bands, area);
          break;
        }
        case Step::Bands::All:
          EXPECT_GT(cache.bands, 1);
          EXPECT_EQ(cache.resampled, cache.bands);
          break;
      }
    }
    if (!scene.shapes.empty()) {
      EXPECT_GT(keeping.shapeMasks().laidDown(), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, KeptFramesTest,
    ::testing::Values(
        FramesCase{"picture_over_one_colour", [](Scene& s) { animation(s, false); },
                   kAnimationSteps},
        FramesCase{"picture_over_noise", [](Scene& s) { animation(s, true); }, kAnimationSteps},
        FramesCase{"shapes_at_odd_places", [](Scene& s) { oddShapes(s); }, kShapeSteps},
        FramesCase{"shapes_over_a_changing_picture",
                   [](Scene& s) {
                     animation(s, false);
                     oddShapes(s, false);
                   },
                   {{"first frame"},
                    {"kept"},
                    {"picture changes under them", [](Scene& s) { invertRows(*s.picture, 40, 44); },
                     Step::Bands::Few},
                    {"shapes change over it", [](Scene& s) { s.shapes[3]->look().fill = kTinted; },
                     Step::Bands::None}}}),
    g6test::byName);

}  // namespace
}  // namespace platform
