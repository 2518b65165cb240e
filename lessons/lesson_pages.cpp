#include "lessons/lesson_pages.hpp"

#include <algorithm>

namespace grade6 {

namespace {
constexpr LessonPage kPages[] = {
    {1, 1, PageButton{"bnext", "fl_r1"}, std::nullopt},
    {1, 2, PageButton{"bnext1", "f2_r100"}, PageButton{"bback", "f2_r1"}},
    {1, 3, std::nullopt, PageButton{"bbback", "f2_r101"}},
    {2, 1, PageButton{"bnext1", "f2next1_r2"}, std::nullopt},
    {2, 2, std::nullopt, PageButton{"bback1", "f2back1_r2"}},
    {3, 1, PageButton{"bnext2", "f3next3_r1"}, std::nullopt},
    {3, 2, std::nullopt, PageButton{"bback2", "f3_r111"}},
    {4, 1, PageButton{"bnext3", "f3next30_r1"}, std::nullopt},
    {4, 2, std::nullopt, PageButton{"bback20", "f20_r1"}},
    {5, 1, PageButton{"bnext4", "f4next_r1"}, std::nullopt},
    {5, 2, std::nullopt, PageButton{"bback4", "f4back_r1"}},
    {6, 1, PageButton{"bnext5", "f5_r1"}, std::nullopt},
    {6, 2, std::nullopt, PageButton{"bback5", "f5back5_r1"}},
    {7, 1, PageButton{"bnextt6", "f4next_r16"}, std::nullopt},
    {7, 2, std::nullopt, PageButton{"bback16", "f4back_r1166"}},
};
}  // namespace

std::span<const LessonPage> pagedLessonPages() {
  return kPages;
}

const LessonPage* pagedLessonPage(int lesson, int page) {
  for (const LessonPage& p : kPages)
    if (p.lesson == lesson && p.page == page) return &p;
  return nullptr;
}

int pageCount(int planet, int lesson) {
  if (planet != kPagedPlanet) return 1;
  int pages = 0;
  for (const LessonPage& p : kPages)
    if (p.lesson == lesson) pages = std::max(pages, p.page);
  return std::max(pages, 1);
}

}  // namespace grade6
