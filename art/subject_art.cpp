#include "art/subject_art.hpp"

#include <algorithm>
#include <string_view>

#include "art/art_kit.hpp"
#include "art/subject_names.hpp"
#include "content/lesson_titles.hpp"
#include "content/subject_screens.hpp"

namespace grade6::art {

using platform::Container;
using platform::Rect;

namespace {
constexpr int kColumns = 6;
constexpr double kCellWidth = 164, kTileWidth = 160, kTileHeight = 156;
constexpr double kLeft = 10, kTop = 84;
// Rows stand this far apart at most; a screen of more rows packs them closer, down to a gap
// of kRowGap, which brings four rows (the most a subject has) to the stage's bottom edge.
constexpr double kMostRowPitch = 180, kRowGap = 4;
// Inside a tile: the top row holds the lesson's number at the right, where a Persian reader
// starts, and at its left what the item holds (the ready mark, the download control or the
// progress bar, one at a time); under them stands the lesson's title, on two lines at most.
constexpr double kPad = 4, kRowTop = 2, kNumberWidth = 34, kNumberGap = 6;
constexpr double kTitleTop = kRowTop + kSmallestTarget, kTitleHeight = 88;

struct Grid {
  double rowPitch;

  // Rows read from right to left, as Persian does: the first lesson stands top right.
  Rect cell(int slot) const {
    return rightToLeft({kLeft + kCellWidth * (slot % kColumns), kTop + rowPitch * (slot / kColumns),
                        kTileWidth, kTileHeight});
  }
};

Grid gridOf(int rows) {
  return {std::min(kMostRowPitch, (kStageHeight - kTop + kRowGap) / rows)};
}

int rowsFor(int tiles) {
  return (tiles + kColumns - 1) / kColumns;
}

// The ready mark, the download control and the progress bar of one item, at the left of its
// tile's top row; the subject screen shows one of them at a time.
void itemControls(Container& screen, const LessonRecord& item, Rect box) {
  Rect slot{box.x + kPad, box.y + kRowTop, box.width - 2 * kPad - kNumberGap - kNumberWidth,
            kSmallestTarget};
  auto& mark = text(screen, SubjectScreens::readyMarkName(item), slot, "", kSmallestText,
                    palette::kLight);
  mark.look().shape = platform::Shape::RoundRect;
  mark.look().fill = platform::Color::rgb(0x2e6b3a);
  mark.hide();
  button(screen, item.downloadControl, slot, "دریافت ⬇", palette::kDownload);
  Container& prog =
      progressControl(screen, item.progressBar, {slot.x, slot.y + 16, slot.width, 32});
  prog.hide();
}

// A tile with its number and its title, clear of the controls beside the number.
void tile(Container& screen, const std::string& name, Rect box, int number,
          std::string_view words, platform::Color fill) {
  button(screen, name, box, "", fill);
  auto& shown = text(screen, name + "_name",
                     {box.x + box.width - kPad - kNumberWidth, box.y + kRowTop, kNumberWidth,
                      kSmallestTarget},
                     persianNumber(number), kSmallestText, palette::kButtonText);
  shown.setHitEnabled(false);
  auto& title = text(screen, name + "_title",
                     {box.x + kPad, box.y + kTitleTop, box.width - 2 * kPad, kTitleHeight},
                     std::string(words), kSmallestText, palette::kButtonText);
  title.setHitEnabled(false);
}
}  // namespace

void subjectScreen(Container& screen, const SubjectRecord& subject) {
  backdrop(screen, palette::kPanel);
  title(screen, subjectTitle(subject.folder));
  int lessons = 0, extras = 0;
  for (const LessonRecord& item : subject.lessons)
    ++(item.kind == LessonKind::ExtraModule ? extras : lessons);
  const Grid grid = gridOf(rowsFor(lessons) + rowsFor(extras));
  int slot = 0;
  for (const LessonRecord& item : subject.lessons) {
    if (item.kind == LessonKind::ExtraModule) continue;
    Rect box = grid.cell(slot++);
    tile(screen, *item.lessonButton, box, item.number,
         lessonTitle(subject.folder, item.number), palette::kButton);
    itemControls(screen, item, box);
  }
  // The extra modules of olum, a poem each, on a row of their own: a module button each, with
  // its download control and bar.
  int extra = 0;
  for (const LessonRecord& item : subject.lessons) {
    if (item.kind != LessonKind::ExtraModule) continue;
    Rect box = grid.cell(rowsFor(slot) * kColumns + extra++);
    tile(screen, *item.moduleName, box, extra, "شعر علوم", palette::kAccent);
    itemControls(screen, item, box);
  }
  backButton(screen);
  messageBox(screen);
}

std::string readyCaption(StarTally tally) {
  if (tally.most == 0) return "✓ آماده";
  // The stars per exercise, as the report card counts them (an exercise not done counts none):
  // one figure out of four, short enough for a tile's top row beside the lesson's number.
  const int stars = (tally.stars * (kStarStates - 1) * 2 + tally.most) / (tally.most * 2);
  return "★ " + persianNumber(stars) + " از " + persianNumber(kStarStates - 1);
}

}  // namespace grade6::art
