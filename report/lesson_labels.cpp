/*
 * Joins the title found by the row's subject folder with its lesson number.
 */
#include "report/lesson_labels.hpp"

#include "content/subject_titles.hpp"

namespace grade6 {

std::string lessonLabel(const LessonValueRow& row) {
  return subjectTitle(row.subject->folder) + "، درس " + persianNumber(row.lesson);
}

}  // namespace grade6
