#pragma once
// The paged lesson screens: the seven Riazi lesson screens have two or three pages each, one
// after the other on the timeline, moved between by their next-page and previous-page buttons.
// Every other lesson screen has one page.

#include <optional>
#include <span>

namespace grade6 {

struct PageButton {
  const char* control;
  const char* handler;
};

struct LessonPage {
  int lesson;
  int page;
  std::optional<PageButton> next;
  std::optional<PageButton> previous;
};

inline constexpr int kPagedPlanet = 6;

// The pages of the paged lesson screens, lesson by lesson.
std::span<const LessonPage> pagedLessonPages();
// 1 for every lesson screen that is not paged.
int pageCount(int planet, int lesson);
const LessonPage* pagedLessonPage(int lesson, int page);

}  // namespace grade6
