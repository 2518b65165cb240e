#pragma once
// The Persian words the sample modules show: each module's title and caption. Subject names and
// Persian digits are the artwork's (art/subject_names.hpp), so a module names its subject as
// its planet does.

#include <string>
#include <string_view>
#include <vector>

#include "art/subject_names.hpp"
#include "tools/make-content/lesson_modules.hpp"

namespace grade6::tools {

using art::persianNumber;
// "علوم — درس ۳"; an extra module of olum is "علوم — شعر ۲".
std::string moduleTitle(const LessonModule& module);
// One line on what an unscored module explains, by its subject.
std::string moduleCaption(const LessonModule& module);

}  // namespace grade6::tools

namespace grade6::tools {

// A page of a story: its text, and what its picture shows (see storyPicture).
struct StoryPage {
  std::string_view text;
  int timeOfDay;
  int things;
};

// The pages of the story of a module of talebox, by its lesson.
std::vector<StoryPage> storyPages(const LessonModule& module);

// What an explanation says aloud: its title and its caption.
std::string narrationOf(const LessonModule& module);

}  // namespace grade6::tools
