#pragma once
// Every screen of the app on the one screen timeline, built from the catalogue: the start-up
// positions, the main menu, the nine subject screens, the lesson screens with their pages, the
// module player and the report card screens.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/display/screen_timeline.hpp"

namespace grade6 {
class Catalogue;
class LessonItems;
struct ReportSubject;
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

inline constexpr int kStartAnimationFrames = 81;

// Appends every screen to `timeline` (which must be empty) and returns them in timeline order.
// Both tables must outlive the timeline: the lesson pages' artwork reads the item table.
std::vector<ScreenInfo> buildScreens(platform::ScreenTimeline& timeline, const Catalogue& catalogue,
                                     const LessonItems& items);

// The label of one page of a lesson screen: the screen's own label on page 1, and the label
// followed by "_" and the page number on a later page ("p6_1_2"). A later page keeps the first
// two characters, so the back rule treats it as its lesson screen, and the player, which
// returns to the label it was opened on, returns to that page.
std::string lessonPageLabel(const std::string& screenLabel, int page);

// The loading text `loader_txt` and bar `loadprogress` that stand above the start-up screens.
void buildLoadingDisplay(platform::Container& root);

// Single screens, for the table above and for tests.
void startScreen(platform::Container& screen);
void initialisationScreen(platform::Container& screen);
void startAnimationFrame(platform::Container& screen, int frame);
// The main menu: its controls, the page dots `menu_dot1` to `menu_dot9` under the planets (two
// states: 2 marks the current planet), the arrows `menu_prev` and `menu_next`, and the pack
// overlay `content` with its retry control `packs_retry` (hidden as authored).
void mainMenuScreen(platform::Container& screen);
inline constexpr int kMenuDots = 9;
inline constexpr double kDotSize = 18, kDotSpacing = 34, kDotsY = 540;
std::string menuDotName(int planet);
// Planet `number` of the carousel, named "PLANET" and the number, its origin at its centre.
inline constexpr double kPlanetRadius = 160;
std::unique_ptr<platform::DisplayObject> planet(int number, const std::string& subjectFolder);
void playerScreen(platform::Container& screen);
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
