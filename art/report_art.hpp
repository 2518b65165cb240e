#pragma once
// The report card's artwork: the menu of its subjects with the send button and its indicators,
// and the report screen of one subject.

#include <span>
#include <string>

#include "platform/display/container.hpp"

namespace grade6 {
struct ReportSubject;
}  // namespace grade6

namespace grade6::art {

void reportMenuScreen(platform::Container& screen);
// One row of a report screen: the lesson value it shows ("k_o_f3") and its lesson number.
struct ReportRow {
  std::string valueName;
  int lesson = 0;
};
// The list `kar` of a report screen, holding one mark control per row, named by the value's name
// followed by "m", each with its four two-state marks `a` to `d`.
void reportScreen(platform::Container& screen, const ReportSubject& subject,
                  std::span<const ReportRow> rows);

}  // namespace grade6::art
