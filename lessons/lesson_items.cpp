#include "lessons/lesson_items.hpp"

#include <algorithm>
#include <iterator>

#include "content/subject_record.hpp"

namespace grade6 {

std::string_view kindLetters(ItemKind kind) {
  switch (kind) {
    case ItemKind::Unscored:
      return "a";
    case ItemKind::Exercise:
      return "i";
    case ItemKind::Quiz:
      return "az";
  }
  return "";
}

namespace {

enum class SeekBar { Shown, Hidden };

// Items numbered `first` to `last` of one kind: "a1-a4" is unscored(1, 4, ...).
struct Run {
  ItemKind kind;
  int first;
  int last;
  SeekBar seekBar;
};

// Only unscored modules may show the seek bar; the player never shows it during a scored one.
Run unscored(int first, int last, SeekBar seekBar) {
  return {ItemKind::Unscored, first, last, seekBar};
}
Run exercises(int first, int last) {
  return {ItemKind::Exercise, first, last, SeekBar::Hidden};
}
Run quiz(int number) {
  return {ItemKind::Quiz, number, number, SeekBar::Hidden};
}

// An unscored module with a name of its own, in the lesson's folder.
struct Named {
  const char* name;
  SeekBar seekBar;
};

// The items of one page of a lesson, in screen order: the runs, then the named modules. Lesson
// 0 stands for every lesson of the subject that has no row of its own; such lessons have one
// page. The rows of a paged lesson follow one another in page order.
struct PageRow {
  const char* folder;
  int lesson;
  int page;
  std::vector<Run> runs;
  std::vector<Named> named = {};
};

constexpr auto Shown = SeekBar::Shown;
constexpr auto Hidden = SeekBar::Hidden;

// The five prayer modules of qoran lesson 1, after its a1 and a2.
const std::vector<Named> kNamaz = {
    {"namaz_s_a1", Shown}, {"namaz_s_a2", Shown}, {"namaz_z_a1", Shown},
    {"namaz_a_a1", Shown}, {"namaz_a_a2", Shown},
};

const std::vector<PageRow> kRows = {
    // olum follows no rule: every lesson is a row.
    {"olum", 1, 1, {unscored(1, 1, Shown), exercises(1, 1), quiz(1)}},
    {"olum", 2, 1, {unscored(1, 1, Shown), exercises(1, 2)}},
    {"olum", 3, 1, {unscored(1, 1, Shown), exercises(1, 2), quiz(1)}},
    {"olum", 4, 1, {unscored(1, 1, Shown), exercises(1, 2), quiz(1)}},
    {"olum", 5, 1, {unscored(1, 1, Shown), exercises(1, 2), quiz(1)}},
    {"olum", 6, 1, {unscored(1, 1, Shown), exercises(1, 2)}},
    {"olum", 7, 1, {unscored(1, 1, Shown), exercises(1, 2)}},
    {"olum", 8, 1, {unscored(1, 1, Shown), exercises(1, 2)}},
    {"olum", 9, 1, {unscored(1, 2, Shown), exercises(1, 2)}},
    {"olum", 10, 1, {unscored(1, 2, Shown), exercises(1, 2), quiz(1)}},
    {"olum", 11, 1, {unscored(1, 1, Shown), exercises(1, 2), quiz(1)}},
    {"olum", 12, 1, {unscored(1, 1, Shown), exercises(1, 2)}},
    {"olum", 13, 1, {unscored(1, 2, Shown), exercises(1, 2), quiz(1)}},
    {"olum", 14, 1, {unscored(1, 1, Shown), exercises(1, 2), quiz(1)}},

    {"ejtemai", 0, 1, {exercises(1, 1)}},

    {"farsi", 0, 1, {unscored(1, 1, Shown), exercises(1, 1)}},

    // Riazi: the exercises run on across the pages of a lesson.
    {"Riazi", 1, 1, {unscored(1, 4, Shown), exercises(1, 10)}},
    {"Riazi", 1, 2, {exercises(11, 20)}},
    {"Riazi", 1, 3, {exercises(21, 30)}},
    {"Riazi", 2, 1, {unscored(1, 4, Shown), exercises(1, 8)}},
    {"Riazi", 2, 2, {exercises(9, 13)}},
    {"Riazi", 3, 1, {unscored(1, 3, Shown), exercises(1, 10)}},
    {"Riazi", 3, 2, {exercises(11, 20)}},
    {"Riazi", 4, 1, {unscored(1, 3, Shown), exercises(1, 7)}},
    {"Riazi", 4, 2, {exercises(8, 15)}},
    {"Riazi", 5, 1, {unscored(1, 2, Shown), exercises(1, 9)}},
    {"Riazi", 5, 2, {exercises(10, 21)}},
    {"Riazi", 6, 1, {unscored(1, 3, Shown), exercises(1, 8)}},
    {"Riazi", 6, 2, {exercises(9, 17)}},
    {"Riazi", 7, 1, {unscored(1, 1, Shown), exercises(1, 6)}},
    {"Riazi", 7, 2, {exercises(7, 13)}},

    {"dikte", 0, 1, {unscored(1, 1, Hidden), exercises(1, 2)}},
    {"dikte", 6, 1, {unscored(1, 1, Hidden), exercises(1, 1)}},
    {"dikte", 9, 1, {unscored(1, 1, Hidden), exercises(1, 1)}},
    {"dikte", 17, 1, {unscored(1, 1, Hidden), exercises(1, 1)}},

    // qoran: a3 has the seek bar, a1 and a2 not; lesson 1 has no a3 but its a2 has the bar.
    {"qoran", 0, 1, {unscored(1, 2, Hidden), unscored(3, 3, Shown)}},
    {"qoran", 1, 1, {unscored(1, 1, Hidden), unscored(2, 2, Shown)}, kNamaz},

    {"sher", 0, 1, {unscored(1, 1, Shown)}},

    {"talebox", 0, 1, {unscored(1, 1, Hidden)}},

    {"Asemani", 0, 1, {exercises(1, 1)}},
};

// The rows of one lesson by page, or else its subject's row for every lesson.
std::vector<const PageRow*> rowsOf(const LessonRecord& lesson) {
  std::vector<const PageRow*> own, every;
  for (const PageRow& row : kRows) {
    if (row.folder != lesson.subject->folder) continue;
    if (row.lesson == lesson.number) own.push_back(&row);
    if (row.lesson == 0) every.push_back(&row);
  }
  return own.empty() ? every : own;
}

// Where the lesson's modules lie: its folder "f" + N, or the subject folder for a module lesson.
std::string moduleFolder(const LessonRecord& lesson) {
  if (lesson.kind == LessonKind::Folder)
    return lesson.unpackFolder + "f" + std::to_string(lesson.number) + "/";
  return lesson.unpackFolder;
}

LessonItem makeItem(const LessonRecord& lesson, const std::string& host, int page, ItemKind kind,
                    std::string controlName, std::string modulePath, SeekBar seekBar) {
  LessonItem item;
  item.lesson = &lesson;
  item.hostScreen = host;
  item.page = page;
  item.kind = kind;
  item.controlName = std::move(controlName);
  item.handler = item.controlName + "_Clicked";
  item.modulePath = std::move(modulePath);
  if (kind != ItemKind::Unscored) item.testId = item.controlName;
  item.seekBar = seekBar == SeekBar::Shown;
  return item;
}

// The items of one page row of a lesson, named by the lesson button's prefix and number.
std::vector<LessonItem> pageItems(const LessonRecord& lesson, const PageRow& row) {
  const std::string& host = *lesson.screenLabel;
  const std::string folder = moduleFolder(lesson);
  const std::string base = lesson.subject->buttonPrefix + std::to_string(lesson.number) + "_";
  std::vector<LessonItem> items;
  for (const Run& run : row.runs) {
    for (int k = run.first; k <= run.last; ++k) {
      const std::string number = std::to_string(k);
      const std::string name = base + std::string(kindLetters(run.kind)) + number;
      items.push_back(makeItem(lesson, host, row.page, run.kind, name, folder + name, run.seekBar));
      if (run.kind == ItemKind::Exercise) items.back().starDisplay = base + "s" + number;
    }
  }
  for (const Named& named : row.named)
    items.push_back(makeItem(lesson, host, row.page, ItemKind::Unscored, named.name,
                             folder + named.name, named.seekBar));
  return items;
}

}  // namespace

LessonItems::LessonItems(const Catalogue& catalogue) {
  for (const SubjectRecord& subject : catalogue.subjects()) {
    for (const LessonRecord& lesson : subject.lessons) {
      if (!lesson.screenLabel) continue;
      for (const PageRow* row : rowsOf(lesson)) {
        const std::size_t first = items_.size();
        std::ranges::move(pageItems(lesson, *row), std::back_inserter(items_));
        byPage_.emplace(std::pair{*lesson.screenLabel, row->page}, Range{first, items_.size()});
        auto [it, added] = byLesson_.try_emplace(lesson.lessonId, first, items_.size());
        if (!added) it->second.second = items_.size();  // a later page of the same lesson
      }
    }
  }
  pageItemCount_ = items_.size();

  // The extra modules are played straight from their subject screen, without the seek bar.
  for (const SubjectRecord& subject : catalogue.subjects()) {
    const std::size_t first = items_.size();
    for (const LessonRecord& lesson : subject.lessons) {
      if (lesson.kind != LessonKind::ExtraModule) continue;
      byLesson_.emplace(lesson.lessonId, Range{items_.size(), items_.size() + 1});
      items_.push_back(makeItem(lesson, subject.screenLabel, 1, ItemKind::Unscored,
                                *lesson.moduleName, *lesson.modulePath, SeekBar::Hidden));
    }
    byPage_.emplace(std::pair{subject.screenLabel, 1}, Range{first, items_.size()});
  }

  for (std::size_t index = 0; index < items_.size(); ++index) {
    const LessonItem& item = items_[index];
    byControl_.emplace(item.controlName, index);
    if (!item.testId.empty()) byTestId_.emplace(item.testId, index);
    if (item.starDisplay) stars_.push_back(&item);
  }
}

std::span<const LessonItem> LessonItems::slice(Range range) const {
  return std::span<const LessonItem>(items_).subspan(range.first, range.second - range.first);
}

std::span<const LessonItem> LessonItems::items() const {
  return slice({0, pageItemCount_});
}

std::span<const LessonItem> LessonItems::subjectScreenItems() const {
  return slice({pageItemCount_, items_.size()});
}

std::span<const LessonItem> LessonItems::itemsOnPage(std::string_view screenLabel, int page) const {
  auto it = byPage_.find(std::pair{std::string(screenLabel), page});
  return it == byPage_.end() ? std::span<const LessonItem>() : slice(it->second);
}

std::span<const LessonItem> LessonItems::itemsOfLesson(LessonId id) const {
  auto it = byLesson_.find(id);
  return it == byLesson_.end() ? std::span<const LessonItem>() : slice(it->second);
}

const LessonItem* LessonItems::itemByControl(std::string_view controlName) const {
  auto it = byControl_.find(controlName);
  return it == byControl_.end() ? nullptr : &items_[it->second];
}

const LessonItem* LessonItems::itemByTestId(std::string_view testId) const {
  auto it = byTestId_.find(testId);
  return it == byTestId_.end() ? nullptr : &items_[it->second];
}

std::span<const LessonItem* const> LessonItems::starDisplays() const {
  return stars_;
}

}  // namespace grade6
