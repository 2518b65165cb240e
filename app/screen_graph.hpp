#pragma once
// Every screen of the app with its entry action: the table of screens that the artwork put on
// the timeline, and the action each runs when it is entered (the lesson pages' is
// LessonScreens::enterPage).

#include <optional>
#include <vector>

#include "art/screens.hpp"
#include "content/catalogue.hpp"
#include "lessons/lesson_items.hpp"
#include "platform/display/screen_timeline.hpp"
#include "shell/handler_registry.hpp"

namespace grade6 {

class StartUp;
class MainMenu;
class SubjectScreens;
class LessonDownloads;
class LessonScreens;
class ModulePlayer;
class ReportScreens;
class ReportSubmission;

class ScreenGraph {
 public:
  // Puts every screen on the timeline and gives each its entry action; registers the page
  // handlers of the paged lesson screens.
  ScreenGraph(platform::ScreenTimeline& timeline, HandlerRegistry& handlers,
              const Catalogue& catalogue, const LessonItems& items, StartUp& startUp,
              MainMenu& mainMenu, SubjectScreens& subjectScreens, LessonDownloads& downloads,
              LessonScreens& lessonScreens, ModulePlayer& player, ReportScreens& reportScreens,
              ReportSubmission& reportSubmission);

  const std::vector<art::ScreenInfo>& screens() const { return screens_; }
  const art::ScreenInfo* screenAt(int position) const;
  const art::ScreenInfo* currentScreen() const;

  // The page handlers of the paged lesson screens.
  void nextPage();
  void previousPage();

 private:
  void enterSubject(const art::ScreenInfo& screen);
  void enterPlayer();
  void enterReportMenu();

  platform::ScreenTimeline& timeline_;
  const Catalogue& catalogue_;
  StartUp& startUp_;
  MainMenu& mainMenu_;
  SubjectScreens& subjectScreens_;
  LessonDownloads& downloads_;
  LessonScreens& lessonScreens_;
  ModulePlayer& player_;
  ReportScreens& reportScreens_;
  ReportSubmission& reportSubmission_;
  std::vector<art::ScreenInfo> screens_;
};

}  // namespace grade6
