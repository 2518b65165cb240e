#include "art/art_kit.hpp"
#include "art/screens.hpp"
#include "art/subject_names.hpp"

namespace grade6::art {

using platform::Color;
using platform::Container;
using platform::Shape;

void mainMenuScreen(Container& screen) {
  backdrop(screen, palette::kSky);
  title(screen, "پایه ششم");
  button(screen, "karnameh", {40, 640, 180, 56}, "کارنامه", palette::kAccent);
  button(screen, "friendbt", {250, 644, 120, 52}, "دوستان");
  button(screen, "helpbt", {390, 644, 120, 52}, "راهنما");
  button(screen, "sokhanbt", {530, 644, 120, 52}, "سخن ما");
  button(screen, "aboutbt", {670, 644, 120, 52}, "درباره ما");
  button(screen, "exit_app", {850, 20, 120, 52}, "خروج", palette::kDanger);

  // The pack overlay: shown while a shared pack is fetched, above the planets' strip, which the
  // menu lays over the screen.
  Container& content =
      panel(screen, "content", {200, 76, 600, 116}, Color{0xf0182448}, palette::kAccent);
  text(content, "content_txt", {30, 16, 540, 40}, "", 22);
  progressBar(content, "content_prog", {50, 76, 500, 18});
  content.hide();

  messageBox(screen);
}

std::unique_ptr<platform::DisplayObject> planet(int number, const std::string& subjectFolder) {
  static constexpr std::uint32_t kColours[] = {0x6fa8dc, 0xe69138, 0x93c47d, 0xc27ba0, 0x76a5af,
                                               0xf1c232, 0xe06666, 0x8e7cc3, 0x45818e};
  auto body = std::make_unique<platform::DisplayObject>("PLANET" + std::to_string(number));
  body->setBounds({-160, -160, 320, 320});
  body->look().shape = Shape::Ellipse;
  body->look().fill = Color::rgb(kColours[(number - 1) % 9]);
  body->look().stroke = palette::kLight;
  body->look().strokeWidth = 3;
  body->look().caption = subjectTitle(subjectFolder);
  body->look().fontSize = 28;
  return body;
}

}  // namespace grade6::art
