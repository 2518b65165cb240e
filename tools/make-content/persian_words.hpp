#pragma once
// The Persian words the sample modules show: each module's title and caption. Subject names and
// Persian digits are the artwork's (art/subject_names.hpp), so a module names its subject as
// its planet does.

#include <string>
#include <string_view>

#include "art/subject_names.hpp"
#include "tools/make-content/lesson_modules.hpp"

namespace grade6::tools {

using art::persianNumber;
// "علوم — درس ۳"; an extra module of olum is "علوم — شعر ۲".
std::string moduleTitle(const LessonModule& module);
// One line on what an unscored module explains, by its subject.
std::string moduleCaption(const LessonModule& module);

}  // namespace grade6::tools
