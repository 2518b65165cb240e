#include "art/menu_art.hpp"

#include "art/art_kit.hpp"
#include "art/subject_names.hpp"
#include "shell/control_names.hpp"

namespace grade6::art {

using platform::Color;
using platform::Container;
using platform::Shape;

void mainMenuScreen(Container& screen) {
  backdrop(screen, palette::kSky);
  title(screen, "پایه ششم");
  button(screen, control::kExitApp, {18, 18, 130, kSmallestTarget}, "خروج", palette::kDanger);

  // The row along the bottom reads from the right: the report card first, then the links.
  constexpr double kRowY = 636, kLinkWidth = 150, kCardWidth = 170, kGap = 16;
  constexpr double kRowLeft = (kStageWidth - kCardWidth - 4 * (kLinkWidth + kGap)) / 2;
  button(screen, control::kKarnameh,
         {kStageWidth - kRowLeft - kCardWidth, kRowY, kCardWidth, kSmallestTarget}, "کارنامه",
         palette::kAccent);
  const std::pair<const char*, const char*> links[] = {{control::kFriendBt, "دوستان"},
                                                       {control::kHelpBt, "راهنما"},
                                                       {control::kSokhanBt, "سخن ما"},
                                                       {control::kAboutBt, "درباره ما"}};
  double right = kStageWidth - kRowLeft - kCardWidth - kGap;
  for (const auto& [name, caption] : links) {
    button(screen, name, {right - kLinkWidth, kRowY, kLinkWidth, kSmallestTarget}, caption);
    right -= kLinkWidth + kGap;
  }

  // The arrows beside the planet point to where the strip goes: the next planet lies to the
  // right, as the planets stand on the strip.
  constexpr double kArrowWidth = 96, kArrowHeight = 120;
  const double arrowY = kStageHeight / 2 - kArrowHeight / 2;
  button(screen, control::kMenuPrev, {24, arrowY, kArrowWidth, kArrowHeight}, "◀", palette::kAccent)
      .look()
      .fontSize = 40;
  button(screen, control::kMenuNext,
         {kStageWidth - 24 - kArrowWidth, arrowY, kArrowWidth, kArrowHeight}, "▶", palette::kAccent)
      .look()
      .fontSize = 40;

  // One dot per planet under the planets, in the strip's order; the menu marks the current one.
  for (int n = 1; n <= kMenuDots; ++n) {
    auto* dot = screen.make<platform::Clip>(
        control::menuDotName(n), platform::Rect{-kDotSize / 2, -kDotSize / 2, kDotSize, kDotSize},
        std::vector<platform::Clip::StateLook>{{"", palette::kDim}, {"", palette::kButton}});
    dot->look().shape = Shape::Ellipse;
    dot->setPosition(kStageWidth / 2 + (n - 5) * kDotSpacing, kDotsY);
    dot->setHitEnabled(false);
  }

  // The pack overlay: shown while a shared pack is fetched, between the title and the planets'
  // strip, which the menu lays over the screen. Its text, of two lines, reads from the right,
  // the bar under it; after a failure the control to try again stands at its left end.
  Container& content =
      panel(screen, control::kContent, {100, 84, 800, 112}, Color{0xf0182448}, palette::kAccent);
  text(content, control::kContentTxt, {202, 2, 582, 88}, "");
  progressBar(content, control::kContentProg, {202, 92, 582, 14});
  button(content, control::kPacksRetry, {16, 24, 170, kSmallestTarget}, "دوباره", palette::kButton)
      .hide();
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

// Nine planets told apart by colour and by what they carry: craters, bands, a small moon or a
// ring drawn on the body; every decoration stays inside the planet's disc.
std::unique_ptr<platform::DisplayObject> planet(int number, const std::string& subjectFolder) {
  static constexpr std::uint32_t kColours[] = {0x6fa8dc, 0xe69138, 0x93c47d, 0xc27ba0, 0x76a5af,
                                               0xf1c232, 0xe06666, 0x8e7cc3, 0x45818e};
  const Color colour = Color::rgb(kColours[(number - 1) % 9]);
  const Color shade{0x40000000}, light{0x50ffffff};
  constexpr double r = kPlanetRadius;
  auto body = std::make_unique<platform::Container>(control::planetName(number));
  body->setBounds({-r, -r, 2 * r, 2 * r});
  body->look().shape = Shape::Ellipse;
  body->look().fill = colour;
  body->look().stroke = palette::kLight;
  body->look().strokeWidth = 3;
  body->look().pressable = true;
  switch (number % 4) {
    case 0:  // a ring across the middle
      mark(*body, {-146, -30, 292, 60}, Shape::Ellipse, {}, Color::rgb(0xfff2cc), 6);
      break;
    case 1:  // craters
      mark(*body, {-103, -96, 62, 62}, Shape::Ellipse, shade);
      mark(*body, {46, -114, 40, 40}, Shape::Ellipse, shade);
      mark(*body, {39, 59, 68, 68}, Shape::Ellipse, shade);
      break;
    case 2:  // bands
      mark(*body, {-123, -87, 246, 30}, Shape::RoundRect, light);
      mark(*body, {-132, 52, 264, 28}, Shape::RoundRect, light);
      break;
    default:  // a small moon in front
      mark(*body, {57, -114, 50, 50}, Shape::Ellipse, Color::rgb(0xeeeeee), palette::kLight, 2);
      break;
  }
  auto* name = body->make<platform::TextField>("name", platform::Rect{-150, -30, 300, 60},
                                               subjectTitle(subjectFolder));
  name->look().fontSize = subjectTitle(subjectFolder).size() > 20 ? 28 : 36;
  name->look().textColor = Color::rgb(0x101a3a);
  return body;
}

}  // namespace grade6::art
