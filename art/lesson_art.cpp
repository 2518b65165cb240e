#include <string_view>

#include "art/art_kit.hpp"
#include "art/subject_art.hpp"
#include "art/subject_names.hpp"
#include "lessons/lesson_pages.hpp"
#include "lessons/star_frame.hpp"

namespace grade6::art {

using platform::Container;
using platform::Rect;

namespace {

// Four items a row, at most four rows between the title and the page buttons; each kind of item
// starts a row of its own, so explanations, exercises and quizzes read as groups.
constexpr int kColumns = 4;
constexpr double kButtonWidth = 136, kButtonHeight = 84;
constexpr double kStarGap = 8, kStarWidth = 76;
constexpr double kColumnGap = 16, kCellWidth = kButtonWidth + kStarGap + kStarWidth + kColumnGap;
constexpr double kCellHeight = 132, kTop = 96;
constexpr double kLeft = (kStageWidth - (kColumns * kCellWidth - kColumnGap)) / 2;

Rect cell(int slot) {
  return {kLeft + kCellWidth * (slot % kColumns), kTop + kCellHeight * (slot / kColumns),
          kButtonWidth, kButtonHeight};
}

platform::Color kindFill(ItemKind kind) {
  switch (kind) {
    case ItemKind::Unscored:
      return palette::kLight;
    case ItemKind::Exercise:
      return palette::kButton;
    case ItemKind::Quiz:
      return palette::kDownload;
  }
  return palette::kButton;
}

// The item's ending ("a1", "i12", "az1"); the prayer modules, named on their own, keep their
// whole name.
std::string caption(const LessonItem& item, const std::string& base) {
  std::string_view name = item.controlName;
  if (name.starts_with(base)) name.remove_prefix(base.size());
  return std::string(name);
}

// No score shows four empty stars; a score of "1" to "4" fills as many.
std::vector<platform::Clip::StateLook> starLooks() {
  std::vector<platform::Clip::StateLook> looks;
  for (int filled = 0; filled < kStarStates; ++filled) {
    std::string stars;
    for (int k = 0; k < kStarStates - 1; ++k) stars += k < filled ? "\u2605" : "\u2606";
    looks.push_back({stars, {}});
  }
  return looks;
}

void starDisplay(Container& screen, const std::string& name, Rect beside) {
  auto* stars = screen.make<platform::Clip>(name, Rect{0, 0, kStarWidth, beside.height},
                                            starLooks());
  stars->setPosition(beside.x + beside.width + kStarGap, beside.y);
  stars->look().fill = platform::Color::rgb(0x1a2547);
  stars->look().stroke = palette::kDim;
  stars->look().strokeWidth = 1;
  stars->look().textColor = palette::kButton;
  stars->look().fontSize = 18;
  stars->setHitEnabled(false);
}

}  // namespace

void lessonPage(Container& screen, const SubjectRecord& subject, int lesson, int page, int pages,
                std::span<const LessonItem> items) {
  backdrop(screen, palette::kPanel);
  title(screen, subjectTitle(subject.folder) + " - lesson " + std::to_string(lesson));
  const std::string base = subject.buttonPrefix + std::to_string(lesson) + "_";
  int slot = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const LessonItem& item = items[k];
    if (k > 0 && item.kind != items[k - 1].kind && slot % kColumns != 0)
      slot += kColumns - slot % kColumns;
    Rect box = cell(slot++);
    button(screen, item.controlName, box, caption(item, base), kindFill(item.kind));
    if (item.starDisplay) starDisplay(screen, *item.starDisplay, box);
  }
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
