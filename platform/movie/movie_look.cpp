#include "platform/movie/movie_look.hpp"

#include <array>

#include "platform/display/controls.hpp"

namespace platform {

namespace {

constexpr double kKey = 64;
constexpr double kGap = 10;
constexpr double kPadding = 14;
// The column of signs is wider: its keys show a picture or a word.
constexpr double kWideKey = 100;

constexpr std::array<const char*, 10> kPersianDigits = {"۰", "۱", "۲", "۳", "۴",
                                                        "۵", "۶", "۷", "۸", "۹"};
constexpr const char* kDecimalSeparator = "٫";
constexpr const char* kMinus = "−";

struct Key {
  const char* name;
  const char* caption;  // none for the keys that show a picture
  int column, row;
};

// A key's picture: outlined boxes for the places a pupil types into, a bar between them.
void box(Container& keypad, Rect r, const MovieLook& look) {
  auto* part = keypad.make<DisplayObject>("key_part");
  part->setBounds(r);
  part->look().shape = Shape::Rect;
  part->look().stroke = look.keyText;
  part->look().strokeWidth = 2.5;
  part->setHitEnabled(false);
}

void bar(Container& keypad, Rect r, const MovieLook& look) {
  auto* part = keypad.make<DisplayObject>("key_part");
  part->setBounds(r);
  part->look().shape = Shape::Rect;
  part->look().fill = look.keyText;
  part->setHitEnabled(false);
}

// A fraction as the books write it, with empty boxes: numerator over a bar over denominator,
// centred on (x, y).
void fractionPicture(Container& keypad, double x, double y, double side, const MovieLook& look) {
  box(keypad, {x - side / 2, y - side - 4, side, side}, look);
  bar(keypad, {x - side * 0.8, y - 1.5, side * 1.6, 3}, look);
  box(keypad, {x - side / 2, y + 4, side, side}, look);
}

}  // namespace

std::unique_ptr<Container> makeKeypad(const MovieLook& look) {
  // Digits as on a telephone's keypad; on their right the column of what makes a number other
  // than digits, from taking a character back at the top to the confirming key at the bottom.
  const Key keys[] = {
      {"key_7", kPersianDigits[7], 0, 0}, {"key_8", kPersianDigits[8], 1, 0},
      {"key_9", kPersianDigits[9], 2, 0}, {"key_del", "⌫", 3, 0},
      {"key_4", kPersianDigits[4], 0, 1}, {"key_5", kPersianDigits[5], 1, 1},
      {"key_6", kPersianDigits[6], 2, 1}, {"key_slash", "", 3, 1},
      {"key_1", kPersianDigits[1], 0, 2}, {"key_2", kPersianDigits[2], 1, 2},
      {"key_3", kPersianDigits[3], 2, 2}, {"key_whole", "", 3, 2},
      {"key_0", kPersianDigits[0], 0, 3}, {"key_dot", kDecimalSeparator, 1, 3},
      {"key_minus", kMinus, 2, 3},        {"key_ok", "تأیید", 3, 3},
  };
  auto keypad = std::make_unique<Container>("keypad");
  keypad->setBounds(
      {0, 0, 2 * kPadding + 3 * kKey + kWideKey + 3 * kGap, 2 * kPadding + 4 * kKey + 3 * kGap});
  keypad->look().shape = Shape::RoundRect;
  keypad->look().fill = look.keypadFill;
  keypad->look().stroke = look.keypadBorder;
  keypad->look().strokeWidth = 2;
  for (const Key& key : keys) {
    const double width = key.column == 3 ? kWideKey : kKey;
    const Point at{kPadding + key.column * (kKey + kGap), kPadding + key.row * (kKey + kGap)};
    auto* button = keypad->make<Button>(key.name, Rect{0, 0, width, kKey}, key.caption);
    button->setPosition(at.x, at.y);
    const bool ok = std::string_view(key.name) == "key_ok";
    button->look().fill = ok ? look.okFill : look.keyFill;
    button->look().textColor = ok ? look.okText : look.keyText;
    button->look().stroke = look.keypadBorder;
    button->look().strokeWidth = 1;
    button->look().fontSize = ok ? look.keyFontSize * 0.8 : look.keyFontSize;
  }
  // The fraction key: what follows goes under the bar.
  const double wideCentre = kPadding + 3 * (kKey + kGap) + kWideKey / 2;
  const double row1 = kPadding + (kKey + kGap) + kKey / 2;
  fractionPicture(*keypad, wideCentre, row1, 20, look);
  // The mixed number's key: the whole part typed, a fraction beside it follows.
  const double row2 = kPadding + 2 * (kKey + kGap) + kKey / 2;
  box(*keypad, {wideCentre - 30, row2 - 20, 28, 40}, look);
  fractionPicture(*keypad, wideCentre + 18, row2, 16, look);
  return keypad;
}

std::string_view keyFor(char c) {
  static const std::array<const char*, 10> kDigitKeys = {
      "key_0", "key_1", "key_2", "key_3", "key_4", "key_5", "key_6", "key_7", "key_8", "key_9"};
  if (c >= '0' && c <= '9') return kDigitKeys[c - '0'];
  if (c == '.') return "key_dot";
  if (c == '/') return "key_slash";
  if (c == '-') return "key_minus";
  if (c == ' ') return "key_whole";
  return {};
}

std::string persianNumber(std::string_view ascii) {
  std::string shown;
  for (char c : ascii) {
    if (c >= '0' && c <= '9')
      shown += kPersianDigits[c - '0'];
    else if (c == '.')
      shown += kDecimalSeparator;
    else if (c == '-')
      shown += kMinus;
    else
      shown += c;
  }
  return shown;
}

}  // namespace platform
