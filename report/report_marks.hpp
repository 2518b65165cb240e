#pragma once
// The report card's four marks, from the best to the weakest: the value they stand for, the
// clip that shows each on a report screen's row, and the word it says. A value of 0 has none.

#include <array>
#include <string_view>

namespace grade6 {

struct ReportMark {
  int value;
  const char* clip;     // "a" for 4 ... "d" for 1
  const char* caption;  // "عالی"
};

inline constexpr std::array<ReportMark, 4> kReportMarks = {{
    {4, "a", "عالی"}, {3, "b", "خیلی خوب"}, {2, "c", "خوب"}, {1, "d", "نیاز به تلاش"}}};

// The word of a value 1 to 4; empty for anything else.
inline std::string_view markCaption(int value) {
  for (const ReportMark& mark : kReportMarks)
    if (mark.value == value) return mark.caption;
  return {};
}

}  // namespace grade6
