#pragma once
// The label of a lesson value as a teacher reads it: `k_o_f3` is "علوم، درس ۳".

#include <string>

#include "report/lesson_values.hpp"

namespace grade6 {

std::string lessonLabel(const LessonValueRow& row);

}  // namespace grade6
