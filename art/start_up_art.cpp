#include "art/start_up_art.hpp"

#include <cmath>

#include "art/art_kit.hpp"
#include "shell/control_names.hpp"

namespace grade6::art {

using platform::Color;
using platform::DisplayObject;
using platform::Shape;

// The bar starts empty and fills from the right as the percentage above it grows.
void buildLoadingDisplay(platform::Container& root) {
  text(root, control::kLoaderTxt, {400, 584, 200, 52}, "0%", 32);
  progressBar(root, control::kLoadProgress, {250, 648, 500, 24}, palette::kButton).setFraction(0);
}

namespace {
// The app's name, and what it is, on every screen of the start-up.
void appName(platform::Container& screen) {
  backdrop(screen, palette::kSky);
  text(screen, "title", {200, 220, 600, 90}, "پایه ششم", 64, palette::kButton);
  text(screen, "subtitle", {150, 320, 700, 52}, "درس‌های کلاس ششم", kSmallestText,
       palette::kLight);
}
}  // namespace

void startScreen(platform::Container& screen) {
  appName(screen);
}

void initialisationScreen(platform::Container& screen) {
  appName(screen);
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
