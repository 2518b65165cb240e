#pragma once
// The title of every lesson of the catalogue, as its tile on the subject screen shows it under
// the lesson's number. grade6-lesson checks each lesson file's title against this table.

#include <string_view>

namespace grade6 {

// Empty when the table has no row for the lesson.
std::string_view lessonTitle(std::string_view subjectFolder, int lessonNumber);

}  // namespace grade6
