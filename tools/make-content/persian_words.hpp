#pragma once
// The Persian words the sample modules show: subject names, numbers in Persian digits, and each
// module's title and caption.

#include <string>
#include <string_view>

#include "tools/make-content/lesson_modules.hpp"

namespace grade6::tools {

// "علوم" for "olum"; the folder itself for a folder that names no subject.
std::string subjectName(std::string_view folder);
// 13 as "۱۳"; negative numbers get a leading "-".
std::string persianNumber(int value);
// "علوم — درس ۳"; an extra module of olum is "علوم — شعر ۲".
std::string moduleTitle(const LessonModule& module);
// One line on what an unscored module explains, by its subject.
std::string moduleCaption(const LessonModule& module);

}  // namespace grade6::tools
