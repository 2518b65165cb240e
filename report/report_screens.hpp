#pragma once
// The report card screens: the menu "karnameh" and the six report screens, each a list `kar`
// of one mark control per lesson value that the pupil drags up and back down (all but
// "k_riazi"). Every entry starts from the screen as authored and sets the marks from the
// lesson values of the last computation.

#include <string_view>

#include "platform/display/container.hpp"
#include "platform/display/stage.hpp"
#include "shell/handler_registry.hpp"
#include "shell/navigation.hpp"

namespace grade6 {

class LessonValues;
struct ReportSubject;

// Marks one of the four marks of a row: `a` for 4, `b` for 3, `c` for 2, `d` for 1; any other
// value marks none. The row's other marks are left unmarked.
void setvalue(platform::Container& mark, int value);

class ReportScreens {
 public:
  // Registers the six subject buttons' handlers and the drag handlers ("Movekaro", "stopkaro",
  // ...). `values` must outlive the screens.
  ReportScreens(platform::Stage& stage, HandlerRegistry& handlers, Navigation& navigation,
                const LessonValues& values);
  ~ReportScreens();
  ReportScreens(const ReportScreens&) = delete;
  ReportScreens& operator=(const ReportScreens&) = delete;

  // The entry action of "karnameh".
  void enterMenu();
  // The entry action of the report screen of `subject`.
  void enterReport(const ReportSubject& subject);

  // Where `kar` stood when the current report screen was entered.
  double xpos() const { return xpos_; }
  double ypos() const { return ypos_; }

 private:
  void startDrag(const ReportSubject& subject);
  void stopDrag();
  platform::Container* kar();

  platform::Stage& stage_;
  HandlerRegistry& handlers_;
  Navigation& navigation_;
  const LessonValues& values_;
  double xpos_ = 0;
  double ypos_ = 0;
};

}  // namespace grade6
