#pragma once
// One module button: an item of a lesson page, or one of the three extra-module buttons of the
// olum subject screen. A tap opens `modulePath` in the player with `testId` and `seekBar`.

#include <optional>
#include <string>
#include <string_view>

#include "content/lesson_record.hpp"

namespace grade6 {

// The letter group after the lesson number in the control name.
enum class ItemKind {
  Unscored,  // "a": a module that is not scored
  Exercise,  // "i": scored, with a star display
  Quiz,      // "az": scored, shown nowhere
};

// "a", "i" or "az".
std::string_view kindLetters(ItemKind kind);

struct LessonItem {
  // The catalogue's record of the item's lesson (an extra module's record for the olum subject
  // screen's buttons); it gives the subject and the lesson number.
  const LessonRecord* lesson = nullptr;
  std::string hostScreen;  // the lesson screen's label "p5_3", or "PLANET5"
  int page = 1;            // 2 and 3 only on the paged Riazi screens

  ItemKind kind = ItemKind::Unscored;
  std::string controlName;  // "o_f3_i2", "namaz_s_a1", "sh_olum1"; the module's file name too
  std::string handler;      // the control name followed by "_Clicked"
  std::string modulePath;   // without the movie extension: "orvin/grd06/olum/f3/o_f3_i2"
  std::string testId;       // the control name for a scored item; empty otherwise
  bool seekBar = false;     // the player shows its seek bar for this module
  std::optional<std::string> starDisplay;  // exercises only: "o_f3_s2"
};

}  // namespace grade6
