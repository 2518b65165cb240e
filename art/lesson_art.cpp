#include "art/art_kit.hpp"
#include "art/subject_art.hpp"
#include "art/subject_names.hpp"
#include "lessons/lesson_pages.hpp"

namespace grade6::art {

using platform::Container;

void lessonPage(Container& screen, const SubjectRecord& subject, int lesson, int page, int pages) {
  backdrop(screen, palette::kPanel);
  title(screen, subjectTitle(subject.folder) + " - lesson " + std::to_string(lesson));
  if (pages > 1) {
    text(screen, "page_txt", {420, 660, 160, 30},
         "page " + std::to_string(page) + " of " + std::to_string(pages), 16, palette::kDim);
    if (const LessonPage* p = pagedLessonPage(lesson, page)) {
      if (p->previous) button(screen, p->previous->control, {40, 650, 140, 50}, "< page");
      if (p->next) button(screen, p->next->control, {820, 650, 140, 50}, "page >");
    }
  }
  backButton(screen);
}

}  // namespace grade6::art
