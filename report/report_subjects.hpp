#pragma once
// The six subjects of the report card, in the order of its menu: each with its button on
// "karnameh" (whose handler is the button's name followed by "_Clicked"), its report screen,
// the catalogue folder whose lessons its rows show, and the drag of its list.

#include <array>

namespace grade6 {

struct ReportSubject {
  const char* button;  // "k_olum_bt"
  const char* screen;  // "k_olum"
  const char* folder;  // the catalogue's subject: "olum"
  // Press and release handlers of the list `kar`; none where the list does not move.
  const char* press;    // "Movekaro"
  const char* release;  // "stopkaro"
  double travel;        // how far, in layout units, the list may be dragged up
};

inline constexpr std::array<ReportSubject, 6> kReportSubjects = {{
    {"k_olum_bt", "k_olum", "olum", "Movekaro", "stopkaro", 400},
    {"k_farsi_bt", "k_farsi", "farsi", "Movekarns", "stopkarns", 300},
    {"k_dikte_bt", "k_dikte", "dikte", "Movekard", "stopkard", 1300},
    {"k_riazi_bt", "k_riazi", "Riazi", nullptr, nullptr, 0},
    {"k_ejtemai_bt", "k_ejtemai", "ejtemai", "Movekarej", "stopkarej", 700},
    {"k_asemani_bt", "k_asemani", "Asemani", "Movekaras", "stopkaras", 500},
}};

}  // namespace grade6
