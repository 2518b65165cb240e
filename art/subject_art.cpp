#include "art/subject_art.hpp"

#include "art/art_kit.hpp"
#include "art/subject_names.hpp"

namespace grade6::art {

using platform::Container;
using platform::Rect;

namespace {
constexpr int kColumns = 6;
constexpr double kCellWidth = 150, kCellHeight = 128;
constexpr double kLeft = 50, kTop = 100;
constexpr double kButtonWidth = 132, kButtonHeight = 108;

// Rows read from right to left, as Persian does: the first lesson stands top right.
Rect cell(int slot) {
  return rightToLeft({kLeft + kCellWidth * (slot % kColumns),
                      kTop + kCellHeight * (slot / kColumns), kButtonWidth, kButtonHeight});
}

// The download control and the progress bar of one item sit over the lower part of its cell.
void itemControls(Container& screen, const LessonRecord& item, Rect box) {
  Rect lower{box.x + 8, box.y + box.height - 56, box.width - 16, 48};
  button(screen, item.downloadControl, lower, "دریافت", palette::kDownload);
  Container& prog =
      progressControl(screen, item.progressBar, {lower.x, lower.y + 16, lower.width, 16});
  prog.hide();
}
// A tile whose name stands in its upper part, clear of the download control over its lower part.
void tile(Container& screen, const std::string& name, Rect box, const std::string& words,
          platform::Color fill) {
  button(screen, name, box, "", fill);
  auto& caption = text(screen, name + "_name", {box.x, box.y + 6, box.width, 44}, words, 24,
                       palette::kButtonText);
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

}  // namespace grade6::art
