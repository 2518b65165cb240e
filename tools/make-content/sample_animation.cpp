#include "tools/make-content/sample_animation.hpp"

#include <cmath>
#include <iterator>
#include <numbers>

#include "tools/make-content/lottie_parts.hpp"
#include "tools/make-content/module_questions.hpp"
#include "tools/make-content/movie_document.hpp"

namespace grade6::tools {

namespace {

using lottie::Colour;
using lottie::growing;
using lottie::Json;
using lottie::Layers;
using lottie::Motion;
using lottie::still;

const Colour kSky = {0.91, 0.95, 0.99, 1};
const Colour kCream = {0.99, 0.97, 0.91, 1};
const Colour kMint = {0.91, 0.97, 0.94, 1};
const Colour kLavender = {0.90, 0.90, 0.98, 1};
const Colour kWhite = {1, 1, 1, 1};
const Colour kSun = {0.99, 0.80, 0.30, 1};
const Colour kSunRays = {1.00, 0.90, 0.55, 1};
const Colour kLeaf = {0.40, 0.70, 0.40, 1};
// By scene, in the order of Scene.
const Colour kBackdrops[] = {kSky, kMint, kCream, kLavender, kLavender};

void backdrop(Layers& layers, const Colour& colour) {
  layers.add({lottie::box(kMovieWidth / 2.0, kMovieHeight / 2.0, kMovieWidth, kMovieHeight, 24)},
             colour);
}

// A motion that scales the shapes about (x, y), where they stay.
Motion about(double x, double y, Json scale) {
  Motion motion;
  motion.position = still({x, y, 0});
  motion.anchor = still({x, y, 0});
  motion.scale = std::move(scale);
  return motion;
}

// Grows upwards from its foot at (x, y) over frames from..to.
Json rising(int from, int to) {
  return lottie::moving({from, to}, {Json{100, 1, 100}, Json{100, 100, 100}});
}

void sun(Layers& layers, double x, double y, int frames, int from) {
  Motion rays = about(x, y, growing(from, from + 20));
  rays.rotation = lottie::turning(frames, 0.25);
  layers.add({lottie::star(x, y, 12, 52, 78)}, kSunRays, rays, from);
  layers.add({lottie::ellipse(x, y, 90, 90)}, kSun, about(x, y, growing(from, from + 20)), from);
}

void shapes(Layers& layers, int frames) {
  layers.add({lottie::box(400, 468, 660, 16, 8)}, {0.55, 0.76, 0.55, 1});
  layers.add({lottie::box(330, 380, 200, 160, 8)}, {0.96, 0.70, 0.45, 1},
             about(330, 460, growing(4, 24)), 4);
  layers.add({lottie::polygon(330, 240, 3, 125)}, {0.85, 0.42, 0.38, 1},
             about(330, 300, growing(24, 44)), 24);
  layers.add({lottie::box(330, 420, 50, 80, 6)}, {0.55, 0.38, 0.30, 1},
             about(330, 460, growing(44, 58)), 44);
  layers.add({lottie::box(272, 360, 44, 44, 6), lottie::box(388, 360, 44, 44, 6)},
             {0.70, 0.85, 0.97, 1}, about(330, 360, growing(56, 70)), 56);
  sun(layers, 640, 170, frames, 66);
  layers.add({lottie::box(560, 425, 22, 70, 6)}, {0.60, 0.45, 0.35, 1},
             about(560, 460, rising(84, 96)), 84);
  layers.add({lottie::ellipse(560, 360, 110, 110)}, kLeaf, about(560, 400, growing(92, 110)), 92);
}

void plant(Layers& layers, int frames) {
  layers.add({lottie::box(400, 488, 720, 70, 20)}, {0.72, 0.58, 0.44, 1});
  layers.add({lottie::box(400, 360, 16, 220, 8)}, {0.35, 0.62, 0.35, 1},
             about(400, 470, rising(0, 60)));
  Motion left = about(400, 410, growing(36, 56));
  left.rotation = still(-20);
  layers.add({lottie::ellipse(352, 410, 96, 36)}, kLeaf, left, 36);
  Motion right = about(400, 350, growing(52, 72));
  right.rotation = still(20);
  layers.add({lottie::ellipse(448, 350, 96, 36)}, kLeaf, right, 52);
  Motion bloom = about(400, 245, growing(72, 92));
  bloom.rotation = lottie::turning(frames, 0.1);
  layers.add({lottie::star(400, 245, 8, 34, 62)}, {0.95, 0.56, 0.66, 1}, bloom, 72);
  layers.add({lottie::ellipse(400, 245, 40, 40)}, kSun, about(400, 245, growing(80, 96)), 80);
  sun(layers, 140, 150, frames, 0);
}

void numbers(Layers& layers, int) {
  static const Colour kBars[] = {{0.96, 0.62, 0.40, 1},
                                 {0.98, 0.80, 0.35, 1},
                                 {0.50, 0.78, 0.50, 1},
                                 {0.42, 0.68, 0.92, 1},
                                 {0.70, 0.56, 0.92, 1}};
  layers.add({lottie::box(400, 478, 580, 8, 4)}, {0.62, 0.62, 0.68, 1});
  for (int i = 0; i < 5; ++i) {
    const double x = 200 + 100 * i, height = 60 + 50 * i;
    const int from = 8 + 16 * i;
    layers.add({lottie::box(x, 474 - height / 2, 64, height, 10)}, kBars[i],
               about(x, 474, rising(from, from + 14)), from);
    // Under the bar, as many dots as it counts.
    std::vector<Json> dots;
    for (int d = 0; d <= i; ++d)
      dots.push_back(lottie::ellipse(x + 13 * (d - i / 2.0), 500, 11, 11));
    layers.add(std::move(dots), kBars[i], about(x, 500, growing(from + 10, from + 20)), from + 10);
  }
}

void page(Layers& layers, int) {
  layers.add({lottie::box(400, 300, 480, 330, 18)}, {0.42, 0.55, 0.80, 1});
  layers.add({lottie::box(290, 300, 224, 304, 10), lottie::box(510, 300, 224, 304, 10)}, kWhite);
  // Persian is written from right to left: the right page first, each line from its right end.
  int from = 4;
  for (double pageX : {510.0, 290.0})
    for (int line = 0; line < 6; ++line, from += 8) {
      const double y = 190 + 44 * line, right = pageX + 85;
      layers.add({lottie::box(pageX, y, 170, 10, 5)}, {0.62, 0.70, 0.84, 1},
                 about(right, y,
                       lottie::moving({from, from + 10}, {Json{1, 100, 100}, Json{100, 100, 100}})),
                 from);
    }
  layers.add({lottie::star(640, 150, 5, 22, 48)}, kSun, about(640, 150, growing(from, from + 14)),
             from);
}

// Along the foot of the page, under the frame of the scene.
void hills(Layers& layers) {
  layers.add({lottie::ellipse(250, 560, 700, 300)}, {0.62, 0.80, 0.62, 1});
  layers.add({lottie::ellipse(640, 580, 640, 320)}, {0.52, 0.73, 0.56, 1});
}

void sky(Layers& layers, int frames) {
  layers.add({lottie::ellipse(600, 180, 130, 130)}, {0.98, 0.92, 0.66, 1},
             about(600, 180, growing(0, 24)));
  layers.add({lottie::ellipse(580, 165, 26, 26), lottie::ellipse(625, 200, 18, 18),
              lottie::ellipse(615, 150, 12, 12)},
             {0.93, 0.85, 0.58, 1}, about(600, 180, growing(0, 24)));
  static const double kStars[][2] = {{150, 150}, {260, 230}, {360, 130}, {460, 250},
                                     {200, 330}, {720, 300}, {480, 360}};
  int from = 10;
  for (const auto& at : kStars) {
    Motion twinkle = about(at[0], at[1], growing(from, from + 16));
    twinkle.opacity = lottie::moving({from, from + 20, from + 40, frames},
                                     {Json{100}, Json{45}, Json{100}, Json{70}});
    layers.add({lottie::star(at[0], at[1], 5, 9, 20)}, kSun, twinkle, from);
    from += 12;
  }
}

}  // namespace

Scene sceneOf(const LessonModule& module) {
  struct Pair {
    Scene first, second;
  };
  const std::string& s = module.subject;
  const Pair pair = s == "olum"                      ? Pair{Scene::Plant, Scene::Sky}
                    : s == "Riazi"                   ? Pair{Scene::Numbers, Scene::Shapes}
                    : s == "farsi" || s == "dikte"   ? Pair{Scene::Page, Scene::Shapes}
                    : s == "sher" || s == "talebox"  ? Pair{Scene::Page, Scene::Sky}
                    : s == "qoran" || s == "Asemani" ? Pair{Scene::Sky, Scene::Page}
                                                     : Pair{Scene::Shapes, Scene::Plant};
  return nameHash(module.name) % 2 == 0 ? pair.first : pair.second;
}

nlohmann::ordered_json lessonAnimation(Scene scene, int frames) {
  Layers layers(frames);
  backdrop(layers, kBackdrops[static_cast<int>(scene)]);
  if (scene == Scene::Sky) hills(layers);
  // Each scene is drawn for the whole page and shown between the caption (under the title) and
  // the top of the player's panel, which covers the page from about 450 down, leaving the foot
  // of the page's left edge to the explanation's "listen again".
  layers.frameFollowing(70, 400, 300, 400, 280);
  switch (scene) {
    case Scene::Shapes:
      shapes(layers, frames);
      break;
    case Scene::Plant:
      plant(layers, frames);
      break;
    case Scene::Numbers:
      numbers(layers, frames);
      break;
    case Scene::Page:
      page(layers, frames);
      break;
    case Scene::Sky:
      sky(layers, frames);
      break;
  }
  return layers.animation(kMovieWidth, kMovieHeight);
}

nlohmann::ordered_json taskAnimation(int frames) {
  Layers layers(frames);
  backdrop(layers, kSky);
  // The card holds the question too, so that a stacked fraction in it never straddles its edge.
  layers.add({lottie::box(400, 307, 720, 426, 24)}, kWhite, about(400, 307, growing(0, 12)));
  static const Colour kCorners[] = {{0.96, 0.70, 0.45, 1}, {0.60, 0.72, 0.95, 1}};
  for (int i = 0; i < 2; ++i) {
    const double x = i ? 706 : 94;
    Motion motion = about(x, 172, growing(10 + 8 * i, 26 + 8 * i));
    motion.rotation = lottie::turning(frames, i ? -0.2 : 0.2);
    layers.add({lottie::star(x, 172, 5, 10, 22)}, kCorners[i], motion, 10 + 8 * i);
  }
  return layers.animation(kMovieWidth, kMovieHeight);
}

nlohmann::ordered_json teaserAnimation(int frames) {
  static const Colour kPlanets[] = {
      {0.95, 0.55, 0.25, 1}, {0.35, 0.70, 0.95, 1}, {0.90, 0.80, 0.35, 1},
      {0.55, 0.85, 0.45, 1}, {0.85, 0.40, 0.55, 1}, {0.45, 0.50, 0.95, 1},
      {0.95, 0.65, 0.70, 1}, {0.40, 0.85, 0.80, 1}, {0.75, 0.55, 0.95, 1}};
  Layers layers(frames);
  backdrop(layers, {0.12, 0.15, 0.34, 1});
  for (int i = 0; i < 12; ++i) {
    const double x = 40 + 65 * i, y = 60 + 50 * ((i * 7) % 4);
    Motion twinkle = about(x, y, still({100, 100, 100}));
    twinkle.opacity = lottie::moving({0, 15 + 3 * i, frames}, {Json{20}, Json{100}, Json{60}});
    layers.add({lottie::star(x, y, 4, 3, 9)}, {1, 1, 0.9, 1}, twinkle);
  }
  for (int i = 0; i < 9; ++i) {
    const double x = 80 + 80 * i, y = 470 - 60 * std::sin(std::numbers::pi * (i + 0.5) / 9);
    const int from = 6 + 5 * i;
    layers.add({lottie::ellipse(x, y, 50, 50)}, kPlanets[i], about(x, y, growing(from, from + 14)),
               from);
  }
  layers.add({lottie::box(400, 260, 380, 120, 30)}, kCream, about(400, 260, growing(0, 20)));
  return layers.animation(kMovieWidth, kMovieHeight);
}

}  // namespace grade6::tools
