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

namespace {

// A shape drawn on a planet; it takes no taps, so the planet gets them.
platform::DisplayObject& mark(platform::Container& planet, platform::Rect box, Shape shape,
                              Color fill, Color stroke = {}, double strokeWidth = 0) {
  auto* o = planet.make<platform::DisplayObject>("mark");
  o->setBounds(box);
  o->look().shape = shape;
  o->look().fill = fill;
  o->look().stroke = stroke;
  o->look().strokeWidth = strokeWidth;
  o->setHitEnabled(false);
  return *o;
}

}  // namespace

// Nine planets told apart by colour and by what they carry: a ring, craters, bands or a moon.
std::unique_ptr<platform::DisplayObject> planet(int number, const std::string& subjectFolder) {
  static constexpr std::uint32_t kColours[] = {0x6fa8dc, 0xe69138, 0x93c47d, 0xc27ba0, 0x76a5af,
                                               0xf1c232, 0xe06666, 0x8e7cc3, 0x45818e};
  const Color colour = Color::rgb(kColours[(number - 1) % 9]);
  const Color shade{0x40000000}, light{0x50ffffff};
  auto body = std::make_unique<platform::Container>("PLANET" + std::to_string(number));
  body->setBounds({-160, -160, 320, 320});
  body->look().shape = Shape::Ellipse;
  body->look().fill = colour;
  body->look().stroke = palette::kLight;
  body->look().strokeWidth = 3;
  switch (number % 4) {
    case 0:  // a ring
      mark(*body, {-230, -34, 460, 68}, Shape::Ellipse, {}, Color::rgb(0xfff2cc), 8);
      break;
    case 1:  // craters
      mark(*body, {-100, -90, 60, 60}, Shape::Ellipse, shade);
      mark(*body, {50, -110, 40, 40}, Shape::Ellipse, shade);
      mark(*body, {40, 60, 70, 70}, Shape::Ellipse, shade);
      break;
    case 2:  // bands
      mark(*body, {-150, -70, 300, 30}, Shape::RoundRect, light);
      mark(*body, {-155, 45, 310, 26}, Shape::RoundRect, light);
      break;
    default:  // a moon
      mark(*body, {120, -170, 70, 70}, Shape::Ellipse, Color::rgb(0xeeeeee), palette::kLight, 2);
      break;
  }
  auto* name = body->make<platform::TextField>("name", platform::Rect{-150, -30, 300, 60},
                                               subjectTitle(subjectFolder));
  name->look().fontSize = 36;
  name->look().textColor = Color::rgb(0x101a3a);
  return body;
}

}  // namespace grade6::art
