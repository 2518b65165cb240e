#pragma once
// The six subjects of the report card, in the order of its menu: each with its button on
// "karnameh" (whose handler is the button's name followed by "_Clicked") and its report screen.

#include <array>

namespace grade6 {

struct ReportSubject {
  const char* button;  // "k_olum_bt"
  const char* screen;  // "k_olum"
  const char* title;   // what the artwork shows
};

inline constexpr std::array<ReportSubject, 6> kReportSubjects = {{
    {"k_olum_bt", "k_olum", "Sciences"},
    {"k_farsi_bt", "k_farsi", "Persian"},
    {"k_dikte_bt", "k_dikte", "Dictation"},
    {"k_riazi_bt", "k_riazi", "Mathematics"},
    {"k_ejtemai_bt", "k_ejtemai", "Social studies"},
    {"k_asemani_bt", "k_asemani", "Religious studies"},
}};

}  // namespace grade6
