#pragma once
// The item table of every lesson page: 384 items on the 138 pages of the 130 lesson screens,
// and the three module buttons of the olum subject screen. Generated from the catalogue's
// lessons by the rules of each subject; the lessons that follow no rule are rows of data.
// Nothing in it changes at run time.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/catalogue.hpp"
#include "lessons/lesson_item.hpp"

namespace grade6 {

class LessonItems {
 public:
  // Reads only the catalogue's constant records, which live for the whole run; the items point
  // at them.
  explicit LessonItems(const Catalogue& catalogue);
  // The star list points into the table, so the table is not copied.
  LessonItems(const LessonItems&) = delete;
  LessonItems& operator=(const LessonItems&) = delete;

  // Every item of the lesson pages, page by page, each in screen order.
  std::span<const LessonItem> items() const;
  // The module buttons "sh_olum1" to "sh_olum3" of the olum subject screen.
  std::span<const LessonItem> subjectScreenItems() const;

  // In screen order; empty for a label or page that shows no items. `PLANET5`, page 1, gives
  // the subject screen's buttons.
  std::span<const LessonItem> itemsOnPage(std::string_view screenLabel, int page) const;
  // Every page of one lesson; empty for an id that names no lesson screen or extra module.
  std::span<const LessonItem> itemsOfLesson(LessonId id) const;

  // None (null) when no item has that name; the empty test id finds nothing.
  const LessonItem* itemByControl(std::string_view controlName) const;
  const LessonItem* itemByTestId(std::string_view testId) const;

  // The exercises, each with its star display, in table order.
  std::span<const LessonItem* const> starDisplays() const;

 private:
  using Range = std::pair<std::size_t, std::size_t>;  // [first, last) in items_
  std::span<const LessonItem> slice(Range range) const;

  std::vector<LessonItem> items_;
  std::size_t pageItemCount_ = 0;  // items_ holds the lesson pages first, then the subject screen
  std::map<std::pair<std::string, int>, Range> byPage_;
  std::map<LessonId, Range> byLesson_;
  std::map<std::string, std::size_t, std::less<>> byControl_;
  std::map<std::string, std::size_t, std::less<>> byTestId_;
  std::vector<const LessonItem*> stars_;
};

}  // namespace grade6
