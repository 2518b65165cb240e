#pragma once
// Every screen of the app on the one screen timeline, built from the catalogue: the start-up
// positions, the main menu, the nine subject screens, the lesson screens with their pages, the
// module player and the report card screens. Each screen's artwork is in a file of its own
// (start_up_art, menu_art, subject_art, lesson_art, player_art, report_art).

#include <string>
#include <vector>

#include "platform/display/screen_timeline.hpp"

namespace grade6 {
class Catalogue;
class LessonItems;
}  // namespace grade6

namespace grade6::art {

enum class ScreenKind {
  Start,
  Initialisation,
  StartAnimation,
  MainMenu,
  Subject,
  LessonPage,
  Player,
  ReportMenu,
  Report
};

struct ScreenInfo {
  ScreenKind kind;
  int position = 0;
  std::string label;  // empty for the start-up positions
  int planet = 0;     // subject and lesson screens
  int lesson = 0;     // lesson screens
  int page = 1;       // lesson screens: 1 to `pages`
  int pages = 1;
};

// Appends every screen to `timeline` (which must be empty) and returns them in timeline order.
// Both tables must outlive the timeline: the lesson pages' artwork reads the item table.
std::vector<ScreenInfo> buildScreens(platform::ScreenTimeline& timeline, const Catalogue& catalogue,
                                     const LessonItems& items);

// The label of one page of a lesson screen: the screen's own label on page 1, and the label
// followed by "_" and the page number on a later page ("p6_1_2"). A later page keeps the first
// two characters, so the back rule treats it as its lesson screen, and the player, which
// returns to the label it was opened on, returns to that page.
std::string lessonPageLabel(const std::string& screenLabel, int page);

}  // namespace grade6::art
