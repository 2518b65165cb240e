#pragma once
// A module's number field (movie.entry): a text field hit by a tap anywhere in its box. It keeps
// the ASCII text typed ("12.5", "3/4", "2 1/3", "-2") and shows it as it is drawn: Persian
// digits and signs (persianNumber), with an empty box where the part the pupil types next goes
// ("۳/□" once the fraction key is pressed, "۲ □" once the whole part of a mixed number is done).
//
// The keypad types into it key by key, and keys that would not make a number are refused: a
// second separator ('.' or '/'), a separator not after a digit, a minus not first, a second
// space (the end of a mixed number's whole part) or one in a decimal, a character past kMaxText.
// What is typed may still be unfinished ("3/", "2 ", "2 1", "-"): complete() tells.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/display/controls.hpp"

namespace platform {

class NumberEntry final : public TextField {
 public:
  // Characters a number field holds.
  static constexpr std::size_t kMaxText = 12;

  NumberEntry(std::string name, Rect bounds);

  const std::string& typed() const { return typed_; }
  // Puts `typed` in the field as it is, without the keys' rules (an empty text empties it).
  void type(std::string typed);
  // Types the keypad's key: key_0 ... key_9, key_dot, key_slash (the fraction bar), key_whole
  // (a mixed number's whole part is done) or key_minus adds its character unless the rules refuse
  // it, key_del takes the last one back; any other key changes nothing.
  void typeKey(std::string_view key);
  // Whether what is typed is a number, or nothing at all: no part of a fraction left empty, no
  // mixed number without its bar, no lone minus.
  bool complete() const;

 private:
  std::string typed_;
};

}  // namespace platform
