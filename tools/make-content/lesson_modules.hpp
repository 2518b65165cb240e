#pragma once
// The movie modules each downloadable item holds: for a folder lesson the items of its lesson
// screens, for a module lesson or an extra module its one module; taken from the lesson
// screens' item table.

#include <string>
#include <vector>

#include "content/lesson_record.hpp"
#include "lessons/lesson_item.hpp"

namespace grade6::tools {

// A module's kind is its item's: unscored ("a"), exercise ("i") or quiz ("az").
using ModuleKind = ItemKind;

enum class LessonPlace {
  Lesson,       // a module of a lesson screen, or a module lesson
  ExtraModule,  // one of the extra modules of olum, shown on its subject screen
};

struct LessonModule {
  std::string name;  // the control name and the module's file name without extension: "o_f3_i2"
  ModuleKind kind = ModuleKind::Unscored;
  std::string subject{};  // the subject folder: "olum", "Riazi"
  int lesson = 0;         // the lesson's number; an extra module's own number
  LessonPlace place = LessonPlace::Lesson;
};

// In screen order, page by page.
std::vector<LessonModule> lessonModules(const LessonRecord& item);

}  // namespace grade6::tools
