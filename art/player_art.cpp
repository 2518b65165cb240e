#include "art/art_kit.hpp"
#include "art/screens.hpp"

namespace grade6::art {

using platform::Color;
using platform::Container;
using platform::Rect;
using platform::Shape;

// The module player: the module layer goes above this artwork, the panel and the screen's back
// button above the module (the player moves them up when it opens a module).
void playerScreen(Container& screen) {
  backdrop(screen, Color::rgb(0x000000));

  auto* panel = screen.make<Container>("panel_mc");
  panel->setPosition(0, 540.8);
  panel->setBounds({0, 0, kStageWidth, 110});
  panel->look().shape = Shape::Rect;
  panel->look().fill = Color{0xd0202a44};

  auto* seek = panel->make<Container>("prog_mc");
  seek->setPosition(140, 20);
  seek->setBounds({0, 8, 722.1, 8});
  seek->look().shape = Shape::RoundRect;
  seek->look().fill = palette::kDim;
  auto* knob = seek->make<platform::DisplayObject>("drag");
  knob->setBounds({-12, 0, 24, 24});
  knob->look().shape = Shape::Ellipse;
  knob->look().fill = palette::kButton;

  button(*panel, "ps_bt", {140, 56, 90, 40}, "Pause");
  button(*panel, "ply_bt", {245, 56, 90, 40}, "Play");
  auto* toggle = panel->make<platform::Clip>(
      "updnbt", Rect{0, 0, 60, 40},
      std::vector<platform::Clip::StateLook>{{"v", palette::kAccent}, {"^", palette::kAccent}});
  toggle->setPosition(900, 56);
  backButton(*panel, 18, 56);

  backButton(screen, 18, 18);
}

}  // namespace grade6::art
