#include "art/player_art.hpp"

#include "art/art_kit.hpp"
#include "lessons/player_layout.hpp"
#include "shell/control_names.hpp"

namespace grade6::art {

using platform::Color;
using platform::Container;
using platform::Rect;
using platform::Shape;

// The module player: the module layer goes above this artwork, the panel and the screen's back
// button above the module (the player moves them up when it opens a module).
void playerScreen(Container& screen) {
  // A light page, the whole stage: what a module draws in its dark ink stands out on it wherever
  // the module's own animation leaves the stage bare, or where it has none. Drawn as one colour
  // over the whole stage, it costs a frame nothing.
  backdrop(screen, palette::kLight);

  // The buttons along the panel's top edge, reading from the right, the seek bar under them:
  // lowered by the toggle, or with the seek bar not shown, the panel stands so low that only the
  // buttons are on the stage and the whole seek bar, knob and all, is below its bottom edge.
  auto* panel = screen.make<Container>(control::kPanelMc);
  panel->setPosition(0, player_layout::kPanelSeekBarY);
  panel->setBounds({0, 0, kStageWidth, kStageHeight - player_layout::kPanelHighestY});
  panel->look().shape = Shape::Rect;
  panel->look().fill = Color{0xd0202a44};

  constexpr double kRowY = 4;  // the buttons end within the stage at the lowest panel, 650.8
  backButton(*panel, kStageWidth - 18 - kBackWidth, kRowY);
  button(*panel, control::kPsBt,
         {kStageWidth - 18 - kBackWidth - 16 - 130, kRowY, 130, kSmallestTarget}, "توقف ❚❚");
  button(*panel, control::kPlyBt,
         {kStageWidth - 18 - kBackWidth - 2 * (16 + 130), kRowY, 130, kSmallestTarget}, "پخش ▶");
  auto* toggle = panel->make<platform::Clip>(
      control::kUpdnBt, Rect{0, 0, 80, kSmallestTarget},
      std::vector<platform::Clip::StateLook>{{"▼", palette::kAccent}, {"▲", palette::kAccent}});
  toggle->look().fontSize = kSmallestText;
  // A clip, not a button, yet tapped like one: it looks pressed while held as the buttons do.
  toggle->look().pressable = true;
  toggle->setPosition(18, kRowY);

  // The knob is as big as a finger; its top stays below the stage with the panel lowered
  // (610.8 + 140 - 28 > 720).
  auto* seek = panel->make<Container>("prog_mc");
  seek->setPosition(140, 140);
  seek->setBounds({0, 8, 722.1, 8});
  seek->look().shape = Shape::RoundRect;
  seek->look().fill = palette::kDim;
  auto* knob = seek->make<platform::DisplayObject>(control::kDrag);
  knob->setBounds({-32, -28, kSmallestTarget, kSmallestTarget});
  knob->look().shape = Shape::Ellipse;
  knob->look().fill = palette::kButton;

  backButton(screen);
}

}  // namespace grade6::art
