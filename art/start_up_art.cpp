#include <cmath>

#include "art/art_kit.hpp"
#include "art/screens.hpp"

namespace grade6::art {

using platform::Color;
using platform::DisplayObject;
using platform::Shape;

void buildLoadingDisplay(platform::Container& root) {
  text(root, "loader_txt", {440, 600, 120, 36}, "0%", 26);
  progressBar(root, "loadprogress", {300, 650, 400, 12}, palette::kButton).setFraction(1.0);
}

void startScreen(platform::Container& screen) {
  backdrop(screen, palette::kSky);
  title(screen, "grade6");
}

void initialisationScreen(platform::Container& screen) {
  backdrop(screen, palette::kSky);
  title(screen, "grade6");
  text(screen, "subtitle", {300, 300, 400, 40}, "Loading the lessons of grade 6", 20,
       palette::kDim);
}

// A rocket that crosses the sky over the 81 positions of the start animation.
void startAnimationFrame(platform::Container& screen, int frame) {
  backdrop(screen, palette::kSky);
  double t = static_cast<double>(frame) / kStartAnimationFrames;
  for (int i = 0; i < 12; ++i) {
    auto* star = screen.make<DisplayObject>("star" + std::to_string(i));
    double x = std::fmod(83.0 * i + 400 * t, kStageWidth);
    star->setPosition(x, 40 + 47.0 * i);
    star->setBounds({-2, -2, 4, 4});
    star->look().shape = Shape::Ellipse;
    star->look().fill = palette::kLight;
  }
  auto* rocket = screen.make<DisplayObject>("rocket");
  rocket->setPosition(-60 + (kStageWidth + 120) * t, 420 - 220 * t);
  rocket->setBounds({-40, -14, 80, 28});
  rocket->look().shape = Shape::Ellipse;
  rocket->look().fill = palette::kButton;
  rocket->look().stroke = Color::rgb(0xffffff);
  rocket->look().strokeWidth = 2;
}

}  // namespace grade6::art
