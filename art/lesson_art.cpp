#include "art/lesson_art.hpp"

#include <string_view>

#include "art/art_kit.hpp"
#include "art/subject_names.hpp"
#include "lessons/lesson_pages.hpp"
#include "lessons/star_frame.hpp"

namespace grade6::art {

using platform::Container;
using platform::Rect;

namespace {

// Four items a row, at most four rows between the title and the page buttons; each kind of item
// starts a row of its own, so explanations, exercises and quizzes read as groups. An exercise's
// stars stand under its button.
constexpr int kColumns = 4;
constexpr double kButtonWidth = 220, kButtonHeight = 72;
constexpr double kStarGap = 4, kStarHeight = 40;
constexpr double kColumnGap = 20, kCellWidth = kButtonWidth + kColumnGap;
constexpr double kCellHeight = kButtonHeight + kStarGap + kStarHeight + 8, kTop = 92;
constexpr double kLeft = (kStageWidth - (kColumns * kCellWidth - kColumnGap)) / 2;

// Rows read from right to left, as Persian does: the first item stands top right.
Rect cell(int slot) {
  return rightToLeft({kLeft + kCellWidth * (slot % kColumns),
                      kTop + kCellHeight * (slot / kColumns), kButtonWidth, kButtonHeight});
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

// What the item is and its number: "تمرین ۲" for "o_f3_i2". The prayer modules, named on their
// own, are called by their prayer.
std::string caption(const LessonItem& item, const std::string& base) {
  static constexpr std::pair<std::string_view, std::string_view> kPrayers[] = {
      {"namaz_s_a1", "نماز صبح ۱"},
      {"namaz_s_a2", "نماز صبح ۲"},
      {"namaz_z_a1", "نماز ظهر"},
      {"namaz_a_a1", "نماز عصر ۱"},
      {"namaz_a_a2", "نماز عصر ۲"}};
  for (const auto& [name, words] : kPrayers)
    if (item.controlName == name) return std::string(words);
  std::string_view name = item.controlName;
  if (name.starts_with(base)) name.remove_prefix(base.size());
  const bool quiz = name.starts_with("az");
  name.remove_prefix(quiz ? 2 : 1);
  const char* kind = quiz ? "آزمون" : item.kind == ItemKind::Exercise ? "تمرین" : "آموزش";
  return std::string(kind) + " " + persianNumber(std::stoi(std::string(name)));
}

// No score shows four empty stars; a score of "1" to "4" fills as many, from the right.
std::vector<platform::Clip::StateLook> starLooks() {
  std::vector<platform::Clip::StateLook> looks;
  for (int filled = 0; filled < kStarStates; ++filled) {
    std::string stars;
    for (int k = 0; k < kStarStates - 1; ++k)
      stars += k >= kStarStates - 1 - filled ? "\u2605" : "\u2606";
    looks.push_back({stars, {}});
  }
  return looks;
}

void starDisplay(Container& screen, const std::string& name, Rect above) {
  auto* stars =
      screen.make<platform::Clip>(name, Rect{0, 0, above.width, kStarHeight}, starLooks());
  stars->setPosition(above.x, above.y + above.height + kStarGap);
  stars->look().fill = platform::Color::rgb(0x1a2547);
  stars->look().stroke = palette::kDim;
  stars->look().strokeWidth = 1;
  stars->look().textColor = palette::kButton;
  stars->look().fontSize = kSmallestText;
  stars->setHitEnabled(false);
}

}  // namespace

void lessonPage(Container& screen, const SubjectRecord& subject, int lesson, int page, int pages,
                std::span<const LessonItem> items) {
  backdrop(screen, palette::kPanel);
  title(screen, subjectTitle(subject.folder) + " — درس " + persianNumber(lesson));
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
    text(screen, "page_txt", {380, 644, 240, 56},
         "صفحه " + persianNumber(page) + " از " + persianNumber(pages), kSmallestText,
         palette::kLight);
    if (const LessonPage* p = pagedLessonPage(lesson, page)) {
      // Persian pages turn right to left: the next page lies to the left.
      if (p->next) button(screen, p->next->control, {30, 640, 200, kSmallestTarget}, "صفحه بعد ←");
      if (p->previous)
        button(screen, p->previous->control, {770, 640, 200, kSmallestTarget}, "→ صفحه قبل");
    }
  }
  backButton(screen);
  // What the pupil is told when a score could not be stored, low on the page, so that the
  // stars it speaks of stay in sight above it.
  messageBox(screen).setPosition(120, 566);
}

}  // namespace grade6::art
