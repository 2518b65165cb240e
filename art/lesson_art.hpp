#pragma once
// A lesson screen's artwork, page by page.

#include <span>

#include "content/subject_record.hpp"
#include "lessons/lesson_item.hpp"
#include "platform/display/container.hpp"

namespace grade6::art {

// Page `page` of `pages` of a lesson screen: a button per item of the page, named by its
// control name, and under each exercise its star display; the page buttons where there are
// several pages, the back control and the message box.
void lessonPage(platform::Container& screen, const SubjectRecord& subject, int lesson, int page,
                int pages, std::span<const LessonItem> items);

}  // namespace grade6::art
