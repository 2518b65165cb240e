#include "server/lesson_table.hpp"

#include "content/catalogue.hpp"
#include "content/subject_titles.hpp"
#include "lessons/lesson_items.hpp"
#include "report/lesson_labels.hpp"
#include "report/lesson_values.hpp"

namespace grade6::server {

const LessonTable& LessonTable::instance() {
  static const LessonTable table;
  return table;
}

LessonTable::LessonTable() {
  // The table is constant; the storage is only asked whether lessons are ready, which the
  // server never does.
  const platform::Storage storage({}, {});
  const Catalogue catalogue(storage);
  const LessonItems items(catalogue);
  const LessonValues values(catalogue, items);
  for (const LessonValueRow& row : values.rows()) {
    if (subjects_.empty() || subjects_.back().folder != row.subject->folder)
      subjects_.push_back({row.subject->folder, subjectTitle(row.subject->folder),
                           columns_.size(), 0});
    ++subjects_.back().count;
    columns_.push_back({row.name, row.subject->folder, row.lesson, lessonLabel(row)});
  }
}

const SubjectColumns* LessonTable::subject(std::string_view folder) const {
  for (const SubjectColumns& subject : subjects_)
    if (subject.folder == folder) return &subject;
  return nullptr;
}

}  // namespace grade6::server
