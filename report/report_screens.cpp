#include "report/report_screens.hpp"

#include "platform/display/controls.hpp"
#include "report/lesson_values.hpp"
#include "report/report_marks.hpp"
#include "report/report_subjects.hpp"
#include "shell/control_names.hpp"

namespace grade6 {

namespace {

// Besides the release over the list, a release anywhere ends the drag: once the list stops at a
// bound the finger can leave it, and the list must not follow a later press elsewhere.
constexpr std::string_view kReleaseAnywhere = "stopkarAnywhere";

}  // namespace

void setvalue(platform::Container& mark, int value) {
  for (const ReportMark& shown : kReportMarks)
    if (auto* clip = dynamic_cast<platform::Clip*>(mark.child(shown.clip)))
      clip->setState(value == shown.value ? 2 : 1);
}

ReportScreens::ReportScreens(platform::Stage& stage, HandlerRegistry& handlers,
                             Navigation& navigation, const LessonValues& values)
    : stage_(stage), handlers_(handlers), navigation_(navigation), values_(values) {
  for (const ReportSubject& subject : kReportSubjects) {
    handlers_.add(std::string(subject.button) + "_Clicked",
                  [this, screen = subject.screen] { navigation_.tarnsationfxto(screen); });
    if (!subject.press) continue;
    handlers_.add(subject.press, [this, &subject] { startDrag(subject); });
    handlers_.add(subject.release, [this] { stopDrag(); });
  }
}

ReportScreens::~ReportScreens() {
  stage_.releasedAnywhere().disconnect(kReleaseAnywhere);
}

platform::Container* ReportScreens::kar() {
  return stage_.screen().findAs<platform::Container>(control::kKar);
}

void ReportScreens::enterMenu() {
  platform::Container& screen = stage_.screen();
  auto bind = [&](const char* control, const std::string& handler) {
    if (auto* c = screen.find(control)) handlers_.bindTap(*c, handler);
  };
  bind(control::kBack, "back_Clicked");
  for (const char* indicator : {control::kSendComp, control::kErrorSend})
    if (auto* c = screen.find(indicator)) c->hide();
  for (const ReportSubject& subject : kReportSubjects)
    bind(subject.button, std::string(subject.button) + "_Clicked");
  bind(control::kSendScoreBt, "sendscore_bt_Clicked");
}

void ReportScreens::enterReport(const ReportSubject& subject) {
  platform::Container* list = kar();
  if (!list) return;
  // A list that does not move needs neither the drag nor its start.
  if (subject.press) {
    handlers_.bindPress(*list, subject.press);
    handlers_.bindRelease(*list, subject.release);
    xpos_ = list->x();
    ypos_ = list->y();
  }
  for (const LessonValueRow* row : values_.rowsOf(subject.folder))
    if (auto* mark = list->findAs<platform::Container>(control::markRowName(row->name)))
      setvalue(*mark, values_.value(row->name).value_or(0));
}

void ReportScreens::startDrag(const ReportSubject& subject) {
  platform::Container* list = kar();
  if (!list) return;
  // Only the vertical movement counts: the list stays at xpos, between its start and travel up.
  stage_.startDrag(*list, {xpos_, ypos_ - subject.travel, 0, subject.travel});
  stage_.releasedAnywhere().connect(std::string(kReleaseAnywhere),
                                    [this](const platform::PointerEvent&) { stopDrag(); });
}

void ReportScreens::stopDrag() {
  stage_.stopDrag();
  stage_.releasedAnywhere().disconnect(kReleaseAnywhere);
}

}  // namespace grade6
