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

  // The buttons along the panel's top edge, the seek bar under them: with the seek bar not
  // shown the panel stands so low that only the buttons are on the stage.
  auto* panel = screen.make<Container>("panel_mc");
  panel->setPosition(0, 540.8);
  panel->setBounds({0, 0, kStageWidth, 180});
  panel->look().shape = Shape::Rect;
  panel->look().fill = Color{0xd0202a44};

  button(*panel, "ps_bt", {140, 8, 100, 52}, "توقف");
  button(*panel, "ply_bt", {255, 8, 100, 52}, "پخش");
  auto* toggle = panel->make<platform::Clip>(
      "updnbt", Rect{0, 0, 60, 52},
      std::vector<platform::Clip::StateLook>{{"▼", palette::kAccent}, {"▲", palette::kAccent}});
  toggle->setPosition(900, 8);
  backButton(*panel, 18, 8);

  auto* seek = panel->make<Container>("prog_mc");
  seek->setPosition(140, 92);
  seek->setBounds({0, 8, 722.1, 8});
  seek->look().shape = Shape::RoundRect;
  seek->look().fill = palette::kDim;
  auto* knob = seek->make<platform::DisplayObject>("drag");
  knob->setBounds({-24, -12, 48, 48});
  knob->look().shape = Shape::Ellipse;
  knob->look().fill = palette::kButton;

  backButton(screen, 18, 18);
}

}  // namespace grade6::art
