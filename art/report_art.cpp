#include "art/report_art.hpp"

#include <algorithm>

#include "art/art_kit.hpp"
#include "art/subject_names.hpp"
#include "report/report_marks.hpp"
#include "report/report_subjects.hpp"
#include "shell/control_names.hpp"

namespace grade6::art {

using platform::Container;
using platform::Rect;

namespace {

// The list shows through a window below the title; at its full travel its last row reaches the
// bottom of the screen, so the rows of a list that travels further stand further apart.
constexpr double kPaneTop = 90;
constexpr double kPaneHeight = kStageHeight - kPaneTop;
constexpr double kListLeft = 56;
constexpr double kLabelWidth = 160;
constexpr double kMarkWidth = 170, kMarkGap = 12;
constexpr double kMaxMarkHeight = 60;


void markClip(Container& row, const char* name, const char* caption, Rect box) {
  // First state unmarked, second marked.
  auto* mark = row.make<platform::Clip>(name, Rect{0, 0, box.width, box.height},
                                        std::vector<platform::Clip::StateLook>{
                                            {caption, palette::kDim}, {caption, palette::kButton}});
  mark->setPosition(box.x, box.y);
  mark->look().stroke = platform::Color::rgb(0x000000);
  mark->look().strokeWidth = 1;
  mark->look().textColor = palette::kButtonText;
  mark->look().fontSize = kSmallestText;
  // A mark is no button: a press on it is a press on the list, which the pupil drags.
  mark->setHitEnabled(false);
}

}  // namespace

void reportMenuScreen(Container& screen) {
  backdrop(screen, palette::kPanel);
  title(screen, "کارنامه");
  for (std::size_t i = 0; i < kReportSubjects.size(); ++i)
    button(screen, kReportSubjects[i].button,
           rightToLeft({100.0 + 280 * static_cast<double>(i % 3),
                        160.0 + 130 * static_cast<double>(i / 3), 240, 90}),
           subjectTitle(kReportSubjects[i].folder));
  button(screen, control::kSendScoreBt, {380, 480, 240, 70}, "ارسال کارنامه", palette::kAccent);
  text(screen, control::kSendComp, {200, 570, 600, 52}, "کارنامه فرستاده شد.", kSmallestText,
       palette::kDownload)
      .hide();
  text(screen, control::kErrorSend, {200, 630, 600, 52},
       "کارنامه فرستاده نشد. دوباره «ارسال» را بزن.", kSmallestText, palette::kDanger)
      .hide();
  // While a post is on its way; the failure never shows then, so the two share a place.
  text(screen, control::kSending, {200, 630, 600, 52}, "کارنامه در حال فرستادن است ...",
       kSmallestText, palette::kLight)
      .hide();
  backButton(screen);
}

void reportScreen(Container& screen, const ReportSubject& subject,
                  std::span<const ReportRow> rows) {
  backdrop(screen, palette::kPanel);
  title(screen, "کارنامه " + subjectTitle(subject.folder));
  auto* pane = screen.make<Container>("karpane");
  pane->setPosition(0, kPaneTop);
  pane->setWindow({0, 0, kStageWidth, kPaneHeight});

  const double rowHeight =
      (kPaneHeight + subject.travel) / static_cast<double>(std::max<std::size_t>(rows.size(), 1));
  const double markHeight = std::min(kMaxMarkHeight, rowHeight - 12);
  const double width = kLabelWidth + 4 * (kMarkWidth + kMarkGap);
  auto* kar = pane->make<Container>(control::kKar);
  kar->setPosition(kListLeft, 0);
  kar->setBounds({0, 0, width, rowHeight * static_cast<double>(rows.size())});

  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* row = kar->make<Container>(control::markRowName(rows[i].valueName));
    row->setPosition(0, rowHeight * static_cast<double>(i) + (rowHeight - markHeight) / 2);
    // Right to left: the lesson, then its marks from the best to the weakest.
    text(*row, "lesson", {width - kLabelWidth, 0, kLabelWidth, markHeight},
         "درس " + persianNumber(rows[i].lesson));
    for (std::size_t k = 0; k < 4; ++k)
      markClip(*row, kReportMarks[k].clip, kReportMarks[k].caption,
               {width - kLabelWidth - (kMarkWidth + kMarkGap) * static_cast<double>(k + 1), 0,
                kMarkWidth, markHeight});
  }
}

}  // namespace grade6::art
