#include "art/subject_art.hpp"

#include "art/art_kit.hpp"
#include "art/subject_names.hpp"
#include "content/subject_screens.hpp"

namespace grade6::art {

using platform::Container;
using platform::Rect;

namespace {
constexpr int kColumns = 6;
constexpr double kCellWidth = 150, kCellHeight = 132;
constexpr double kButtonWidth = 144, kButtonHeight = 124;
constexpr double kLeft = 38, kTop = 98;
// The tile's name stands in its upper part; its lower part shows what the item holds: the
// ready mark, the download control or the progress bar.
constexpr double kNameHeight = 48, kLowerTop = 54;

// Rows read from right to left, as Persian does: the first lesson stands top right.
Rect cell(int slot) {
  return rightToLeft({kLeft + kCellWidth * (slot % kColumns),
                      kTop + kCellHeight * (slot / kColumns), kButtonWidth, kButtonHeight});
}

// The ready mark, the download control and the progress bar of one item, over the lower part
// of its tile; the subject screen shows one of them at a time.
void itemControls(Container& screen, const LessonRecord& item, Rect box) {
  Rect lower{box.x + 8, box.y + kLowerTop, box.width - 16, kSmallestTarget};
  // The mark's stars and digits come from two faces, whose line is taller than one face's.
  auto& mark =
      text(screen, SubjectScreens::readyMarkName(item),
           {box.x + 4, box.y + kNameHeight + 2, box.width - 8, box.height - kNameHeight - 4}, "",
           kSmallestText, palette::kLight);
  mark.look().shape = platform::Shape::RoundRect;
  mark.look().fill = platform::Color::rgb(0x2e6b3a);
  mark.hide();
  button(screen, item.downloadControl, lower, "دریافت ⬇", palette::kDownload);
  Container& prog =
      progressControl(screen, item.progressBar, {lower.x, lower.y + 16, lower.width, 32});
  prog.hide();
}
// A tile whose name stands in its upper part, clear of the controls over its lower part.
void tile(Container& screen, const std::string& name, Rect box, const std::string& words,
          platform::Color fill) {
  button(screen, name, box, "", fill);
  auto& caption = text(screen, name + "_name", {box.x, box.y + 2, box.width, kNameHeight}, words,
                       kSmallestText, palette::kButtonText);
  caption.setHitEnabled(false);
}
}  // namespace

void subjectScreen(Container& screen, const SubjectRecord& subject) {
  backdrop(screen, palette::kPanel);
  title(screen, subjectTitle(subject.folder));
  int slot = 0;
  for (const LessonRecord& item : subject.lessons) {
    if (item.kind == LessonKind::ExtraModule) continue;
    Rect box = cell(slot++);
    tile(screen, *item.lessonButton, box, "درس " + persianNumber(item.number), palette::kButton);
    itemControls(screen, item, box);
  }
  // The extra modules of olum: a module button each, with its download control and bar.
  int extra = 0;
  for (const LessonRecord& item : subject.lessons) {
    if (item.kind != LessonKind::ExtraModule) continue;
    Rect box = cell(((slot + kColumns - 1) / kColumns) * kColumns + extra++);
    tile(screen, *item.moduleName, box, "شعر " + persianNumber(extra), palette::kAccent);
    itemControls(screen, item, box);
  }
  backButton(screen);
  messageBox(screen);
}

std::string readyCaption(StarTally tally) {
  if (tally.most == 0) return "✓ آماده";
  // The stars per exercise, as the report card counts them (an exercise not done counts none):
  // one figure out of four, short enough for the tile of the largest lesson.
  const int stars = (tally.stars * (kStarStates - 1) * 2 + tally.most) / (tally.most * 2);
  return "★ " + persianNumber(stars) + " از " + persianNumber(kStarStates - 1);
}

}  // namespace grade6::art
