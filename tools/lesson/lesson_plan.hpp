#pragma once
// What a lesson file says of the catalogue, checked: its title is the titles table's row, its
// subject and number name a folder lesson, and its items are the catalogue's items of that
// lesson, each named once, each used as its kind allows (an explanation shows pages, an
// exercise or a quiz asks questions). The plan gives each module its pages or its questions:
// every exercise its own set from the bank, drawn the same for the same file, and the quiz
// questions spread over the whole bank.

#include <string>
#include <vector>

#include "content/lesson_record.hpp"
#include "lessons/lesson_item.hpp"
#include "platform/result.hpp"
#include "tools/lesson/lesson_file.hpp"

namespace grade6::lesson {

struct PlannedModule {
  std::string name;  // the item's control name, "r_f2_i3"
  ItemKind kind = ItemKind::Unscored;
  int line = 0;                // the items line that names it
  std::vector<int> pages{};    // explanations: indices into the file's pages
  std::vector<int> questions{};  // exercises and quizzes: indices into the bank, in drawn order
};

struct LessonPlan {
  const LessonRecord* record = nullptr;
  std::vector<PlannedModule> modules;  // in the catalogue's order
};

// The first mistake as "FILE:LINE: what is wrong".
platform::Result<LessonPlan> planLesson(const LessonFile& lesson);

// The catalogue's record of the folder lesson, or none.
const LessonRecord* folderLesson(std::string_view subject, int number);

}  // namespace grade6::lesson
