#include "art/art_kit.hpp"

#include "shell/control_names.hpp"

namespace grade6::art {

using platform::Button;
using platform::Color;
using platform::Container;
using platform::DisplayObject;
using platform::Rect;
using platform::Shape;
using platform::TextField;

DisplayObject& backdrop(Container& screen, Color fill) {
  auto* back = screen.make<DisplayObject>("backdrop");
  back->setBounds({0, 0, kStageWidth, kStageHeight});
  back->look().shape = Shape::Rect;
  back->look().fill = fill;
  back->setHitEnabled(false);
  return *back;
}

TextField& title(Container& screen, const std::string& caption) {
  TextField& t = text(screen, "title", {200, 14, kStageWidth - 400, 58}, caption, 36);
  return t;
}

Button& button(Container& parent, const std::string& name, Rect box, const std::string& caption,
               Color fill) {
  auto* b = parent.make<Button>(name, Rect{0, 0, box.width, box.height}, caption);
  b->setPosition(box.x, box.y);
  b->look().fill = fill;
  b->look().stroke = Color::rgb(0x000000);
  b->look().strokeWidth = 1.5;
  b->look().textColor = palette::kButtonText;
  b->look().fontSize = kSmallestText;
  return *b;
}

TextField& text(Container& parent, const std::string& name, Rect box, const std::string& content,
                double fontSize, Color color) {
  auto* t = parent.make<TextField>(name, Rect{0, 0, box.width, box.height}, content);
  t->setPosition(box.x, box.y);
  t->look().fontSize = fontSize;
  t->look().textColor = color;
  return *t;
}

Button& backButton(Container& parent, double x, double y) {
  return button(parent, control::kBack, {x, y, kBackWidth, kSmallestTarget}, "→ بازگشت",
                palette::kAccent);
}

platform::ProgressBar& progressBar(Container& parent, const std::string& name, Rect box,
                                   Color fill) {
  auto* bar = parent.make<platform::ProgressBar>(name, Rect{0, 0, box.width, box.height});
  bar->setPosition(box.x + box.width, box.y);
  bar->setScale(-1, 1);
  bar->look().fill = fill;
  bar->look().stroke = palette::kLight;
  bar->look().strokeWidth = 1;
  return *bar;
}

Container& progressControl(Container& parent, const std::string& name, Rect box) {
  auto* holder = parent.make<Container>(name);
  holder->setPosition(box.x, box.y);
  progressBar(*holder, control::kProg, {0, 0, box.width, box.height});
  return *holder;
}

Container& panel(Container& parent, const std::string& name, Rect box, Color fill, Color border) {
  auto* p = parent.make<Container>(name);
  p->setPosition(box.x, box.y);
  p->setBounds({0, 0, box.width, box.height});
  p->look().shape = Shape::RoundRect;
  p->look().fill = fill;
  p->look().stroke = border;
  p->look().strokeWidth = 2;
  return *p;
}

Container& messageBox(Container& screen) {
  Container& box =
      panel(screen, control::kMsgBox, {120, 270, 760, 150}, Color{0xf0202020}, palette::kButton);
  // Two lines: a message says what went wrong and what to do next.
  text(box, control::kMsgTxt, {20, 25, 720, 110}, "");
  box.hide();
  return box;
}

}  // namespace grade6::art
