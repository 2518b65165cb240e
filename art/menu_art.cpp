#include "art/art_kit.hpp"
#include "art/screens.hpp"

namespace grade6::art {

using platform::Color;
using platform::Container;
using platform::Shape;

void mainMenuScreen(Container& screen) {
  backdrop(screen, palette::kSky);
  title(screen, "grade6");
  button(screen, "karnameh", {40, 640, 180, 56}, "Report card", palette::kAccent);
  button(screen, "friendbt", {250, 648, 120, 44}, "Friends");
  button(screen, "helpbt", {390, 648, 120, 44}, "Help");
  button(screen, "sokhanbt", {530, 648, 120, 44}, "A word");
  button(screen, "aboutbt", {670, 648, 120, 44}, "About");
  button(screen, "exit_app", {850, 20, 120, 44}, "Exit", palette::kDanger);

  // The pack overlay: shown while a shared pack is fetched.
  auto* content = screen.make<Container>("content");
  content->setPosition(200, 250);
  content->setBounds({0, 0, 600, 160});
  content->look().shape = Shape::RoundRect;
  content->look().fill = Color{0xf0182448};
  content->look().stroke = palette::kAccent;
  content->look().strokeWidth = 2;
  text(*content, "content_txt", {30, 30, 540, 40}, "", 22);
  auto* bar = content->make<platform::ProgressBar>("content_prog", platform::Rect{0, 0, 500, 18});
  bar->setPosition(50, 100);
  bar->look().fill = palette::kAccent;
  bar->look().stroke = palette::kLight;
  bar->look().strokeWidth = 1;
  content->hide();

  messageBox(screen);
}

}  // namespace grade6::art
