#pragma once
// One of the nine subjects with its lessons.

#include <string>
#include <vector>

#include "content/lesson_record.hpp"

namespace grade6 {

enum class SubjectKind { FolderLessons, ModuleLessons };

struct SubjectRecord {
  int digit = 0;               // 1 to 9, the second digit of its lesson ids
  std::string folder;          // "olum", "Riazi"
  int planet = 0;              // its place on the main-menu carousel, 1 to 9
  std::string screenLabel;     // "PLANET5"
  std::string family;          // prefix of its routines: "o" for o_load, o_dl_switch, ...
  std::string buttonPrefix;    // "o_f": lesson buttons and module names
  std::string downloadPrefix;  // "o_f": download handlers
  SubjectKind kind = SubjectKind::FolderLessons;

  std::string idListName;             // "o_id"
  std::vector<LessonId> idList;       // its lessons in ascending order, without the extra modules
  std::vector<LessonRecord> lessons;  // ascending by number, extra modules included
};

}  // namespace grade6
