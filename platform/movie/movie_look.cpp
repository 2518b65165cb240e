#include "platform/movie/movie_look.hpp"

#include <array>

#include "platform/display/controls.hpp"

namespace platform {

namespace {

constexpr double kKey = 64;
constexpr double kGap = 10;
constexpr double kPadding = 14;

constexpr std::array<const char*, 10> kPersianDigits = {"۰", "۱", "۲", "۳", "۴",
                                                        "۵", "۶", "۷", "۸", "۹"};
constexpr const char* kDecimalSeparator = "٫";
constexpr const char* kMinus = "−";

struct Key {
  const char* name;
  const char* caption;
  int column, row, columns;
};

}  // namespace

std::unique_ptr<Container> makeKeypad(const MovieLook& look) {
  // Rows as on a telephone's keypad; the confirming key is the widest.
  const Key keys[] = {
      {"key_7", kPersianDigits[7], 0, 0, 1}, {"key_8", kPersianDigits[8], 1, 0, 1},
      {"key_9", kPersianDigits[9], 2, 0, 1}, {"key_del", "⌫", 3, 0, 1},
      {"key_4", kPersianDigits[4], 0, 1, 1}, {"key_5", kPersianDigits[5], 1, 1, 1},
      {"key_6", kPersianDigits[6], 2, 1, 1}, {"key_slash", "/", 3, 1, 1},
      {"key_1", kPersianDigits[1], 0, 2, 1}, {"key_2", kPersianDigits[2], 1, 2, 1},
      {"key_3", kPersianDigits[3], 2, 2, 1}, {"key_minus", kMinus, 3, 2, 1},
      {"key_0", kPersianDigits[0], 0, 3, 1}, {"key_dot", kDecimalSeparator, 1, 3, 1},
      {"key_ok", "تأیید", 2, 3, 2},
  };
  auto keypad = std::make_unique<Container>("keypad");
  const double side = 2 * kPadding + 4 * kKey + 3 * kGap;
  keypad->setBounds({0, 0, side, side});
  keypad->look().shape = Shape::RoundRect;
  keypad->look().fill = look.keypadFill;
  keypad->look().stroke = look.keypadBorder;
  keypad->look().strokeWidth = 2;
  for (const Key& key : keys) {
    const double width = key.columns * kKey + (key.columns - 1) * kGap;
    auto* button = keypad->make<Button>(key.name, Rect{0, 0, width, kKey}, key.caption);
    button->setPosition(kPadding + key.column * (kKey + kGap), kPadding + key.row * (kKey + kGap));
    const bool ok = std::string_view(key.name) == "key_ok";
    button->look().fill = ok ? look.okFill : look.keyFill;
    button->look().textColor = ok ? look.okText : look.keyText;
    button->look().stroke = look.keypadBorder;
    button->look().strokeWidth = 1;
    button->look().fontSize = ok ? look.keyFontSize * 0.8 : look.keyFontSize;
  }
  return keypad;
}

std::string_view keyFor(char c) {
  static const std::array<const char*, 10> kDigitKeys = {
      "key_0", "key_1", "key_2", "key_3", "key_4", "key_5", "key_6", "key_7", "key_8", "key_9"};
  if (c >= '0' && c <= '9') return kDigitKeys[c - '0'];
  if (c == '.') return "key_dot";
  if (c == '/') return "key_slash";
  if (c == '-') return "key_minus";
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
