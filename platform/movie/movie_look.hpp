#pragma once
// How the app draws what it adds to a module: the keypad of number fields, the fields, and the
// colours of marked answers. The app hands its own look to the module layer (its artwork keeps
// the colours); without one the layer uses a plain look. The keypad's controls have the same
// names in every look: key_0 ... key_9, key_dot, key_slash (the fraction bar), key_whole (a mixed
// number's whole part is done), key_minus, key_del, key_ok.

#include <memory>
#include <string>
#include <string_view>

#include "platform/display/container.hpp"
#include "platform/display/geometry.hpp"

namespace platform {

struct MovieLook {
  Color keypadFill = Color::rgb(0xe8e8e8);
  Color keypadBorder = Color::rgb(0x404040);
  Color keyFill = Color::rgb(0xffffff);
  Color keyText = Color::rgb(0x202020);
  Color okFill = Color::rgb(0x4a8a4a);
  Color okText = Color::rgb(0xffffff);
  double keyFontSize = 30;
  // The least a key may measure across on the stage: the keypad is made smaller to find room
  // for it only down to this.
  double smallestKey = 64;

  Color fieldFill = Color::rgb(0xffffff);
  Color fieldBorder = Color::rgb(0x404040);
  Color fieldOpenBorder = Color::rgb(0x2060c0);  // the field the keypad types into
  Color fieldText = Color::rgb(0x202020);
  double fieldFontSize = 30;

  Color right = Color::rgb(0x5cb85c);
  Color wrong = Color::rgb(0xd9534f);
};

// The keypad "keypad" in its look, in module units, its box from (0, 0): its keys are buttons
// with Persian digits and signs on them.
std::unique_ptr<Container> makeKeypad(const MovieLook& look);

// The key a character of a number is typed with ('0'...'9', '.', '/', ' ', '-'), or empty.
std::string_view keyFor(char c);

// A number as typed in ASCII ("-12.5", "3/4", "2 1/3") as a field shows it: Persian digits, the
// Persian decimal separator and a minus sign.
std::string persianNumber(std::string_view ascii);

}  // namespace platform
